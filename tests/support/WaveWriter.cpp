#include "WaveWriter.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace wavetest {

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> MakeWave(const PcmFormat& f, const std::vector<std::uint8_t>& data) {
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(f.Channels * f.BitsPerSample / 8);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data.size());
    PutTag(out, "RIFF");
    Put32(out, static_cast<std::uint32_t>(36 + data.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, f.FormatTag);
    Put16(out, f.Channels);
    Put32(out, f.SampleRate);
    Put32(out, f.SampleRate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, f.BitsPerSample);
    PutTag(out, "data");
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::int16_t> SineTone(double frequency, double seconds, std::uint32_t sampleRate,
                                   std::uint16_t channels, double amplitude) {
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * std::numbers::pi * frequency * i / sampleRate);
        for (std::uint16_t c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
    return samples;
}

std::vector<std::uint8_t> Pcm16Bytes(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() * 2);
    for (const std::int16_t s : samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

} // namespace wavetest
