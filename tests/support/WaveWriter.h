// Builds wave images for tests and sample folders: canonical PCM files with generated tones, any
// chunk layout, every encoding the decoder knows, and broken images that still pass the check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct PcmFormat {
    std::uint16_t FormatTag = 1;
    std::uint16_t Channels = 1;
    std::uint32_t SampleRate = 44100;
    std::uint16_t BitsPerSample = 16;
};

// A canonical RIFF/WAVE image: "fmt " chunk of 16 bytes, then the "data" chunk.
std::vector<std::uint8_t> MakeWave(const PcmFormat& format, const std::vector<std::uint8_t>& data);
// 16-bit samples of a sine tone, interleaved over the channels.
struct Chunk {
    std::string Tag; // four characters
    std::vector<std::uint8_t> Bytes;
};
// "RIFF", the RIFF length, "WAVE", then the chunks in order (odd sizes padded).
std::vector<std::uint8_t> MakeRiff(const std::vector<Chunk>& chunks);
// The 16 bytes of a plain "fmt " chunk.
std::vector<std::uint8_t> FmtBytes(const PcmFormat& format);

// samples encoded by libsndfile's own writer (Linux build only, as are CorruptWaves and
// EveryEncoding, which use it); format is SF_FORMAT_WAV or SF_FORMAT_WAVEX with a
// subtype (SF_FORMAT_IMA_ADPCM, ...).
std::vector<std::uint8_t> EncodeWave(int format, int channels, int sampleRate,
                                     const std::vector<std::int16_t>& samples);

// Little-endian overwrites of header fields.
void Patch16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value);
void Patch32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value);

// Images that pass the wave check but that no decoder should trust: broken "fmt " fields, data
// sizes past the end, ADPCM and GSM shapes known to upset decoders.
struct NamedImage {
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};
std::vector<NamedImage> CorruptWaves();
// Images built to make chunk parsers loop, overflow or read past the end: wrapping sub-chunk
// sizes, oversized and countless chunks, every size field at 0, 1 and the sign and wrap edges.
std::vector<NamedImage> HostileWaves();
// Where the first "data" chunk's bytes begin in a well-formed image.
std::size_t DataOffset(const std::vector<std::uint8_t>& image);
// One short valid image of every encoding the decoder reads.
std::vector<NamedImage> EveryEncoding();

std::vector<std::int16_t> SineTone(double frequency, double seconds, std::uint32_t sampleRate,
                                   std::uint16_t channels, double amplitude = 0.5);
std::vector<std::uint8_t> Pcm16Bytes(const std::vector<std::int16_t>& samples);
// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The one argument of the programs that write wave files into a folder: the folder, created
// when missing; empty, after a usage line on standard error, when the argument is missing.
std::filesystem::path OutputFolder(int argc, char* argv[]);

} // namespace testsupport
