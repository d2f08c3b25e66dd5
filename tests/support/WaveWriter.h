// Builds wave images for tests and sample folders: canonical PCM files with generated tones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

struct PcmFormat {
    std::uint16_t FormatTag = 1;
    std::uint16_t Channels = 1;
    std::uint32_t SampleRate = 44100;
    std::uint16_t BitsPerSample = 16;
};

// A canonical RIFF/WAVE image: "fmt " chunk of 16 bytes, then the "data" chunk.
std::vector<std::uint8_t> MakeWave(const PcmFormat& format, const std::vector<std::uint8_t>& data);
// 16-bit samples of a sine tone, interleaved over the channels.
std::vector<std::int16_t> SineTone(double frequency, double seconds, std::uint32_t sampleRate,
                                   std::uint16_t channels, double amplitude = 0.5);
std::vector<std::uint8_t> Pcm16Bytes(const std::vector<std::int16_t>& samples);
// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace wavetest
