#include "WaveWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace testsupport {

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

std::vector<std::uint8_t> MakeRiff(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 0);
    PutTag(out, "WAVE");
    for (const Chunk& chunk : chunks) {
        PutTag(out, chunk.Tag.c_str());
        Put32(out, static_cast<std::uint32_t>(chunk.Bytes.size()));
        out.insert(out.end(), chunk.Bytes.begin(), chunk.Bytes.end());
        if (chunk.Bytes.size() % 2) out.push_back(0);
    }
    Patch32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

std::vector<std::uint8_t> FmtBytes(const PcmFormat& f) {
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(f.Channels * f.BitsPerSample / 8);
    std::vector<std::uint8_t> out;
    Put16(out, f.FormatTag);
    Put16(out, f.Channels);
    Put32(out, f.SampleRate);
    Put32(out, f.SampleRate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, f.BitsPerSample);
    return out;
}

std::vector<std::uint8_t> MakeWave(const PcmFormat& f, const std::vector<std::uint8_t>& data) {
    return MakeRiff({{"fmt ", FmtBytes(f)}, {"data", data}});
}

void Patch16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
    for (int i = 0; i < 2; ++i)
        image.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void Patch32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        image.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

namespace {

// A growing file in memory for libsndfile's writer.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;
};

SF_VIRTUAL_IO MemoryFileIo = {
    [](void* user) -> sf_count_t {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
    },
    [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto& f = *static_cast<MemoryFile*>(user);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? f.position
                                                     : static_cast<sf_count_t>(f.bytes.size());
        return f.position = base + offset;
    },
    [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto& f = *static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(f.bytes.size());
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f.position));
        std::copy_n(f.bytes.begin() + f.position, n, static_cast<std::uint8_t*>(out));
        f.position += n;
        return n;
    },
    [](const void* in, sf_count_t count, void* user) -> sf_count_t {
        auto& f = *static_cast<MemoryFile*>(user);
        if (static_cast<sf_count_t>(f.bytes.size()) < f.position + count)
            f.bytes.resize(static_cast<std::size_t>(f.position + count));
        std::copy_n(static_cast<const std::uint8_t*>(in), count, f.bytes.begin() + f.position);
        f.position += count;
        return count;
    },
    [](void* user) -> sf_count_t { return static_cast<MemoryFile*>(user)->position; },
};

} // namespace

std::vector<std::uint8_t> EncodeWave(int format, int channels, int sampleRate,
                                     const std::vector<std::int16_t>& samples) {
    MemoryFile file;
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    SNDFILE* sf = sf_open_virtual(&MemoryFileIo, SFM_WRITE, &info, &file);
    if (!sf) throw std::runtime_error(std::string("cannot encode: ") + sf_strerror(nullptr));
    // Written as floats in [-1, 1), so float files hold normalized samples too.
    std::vector<float> normalized(samples.begin(), samples.end());
    for (float& v : normalized)
        v /= 32768.0f;
    sf_writef_float(sf, normalized.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(sf);
    return file.bytes;
}

std::vector<NamedImage> EveryEncoding() {
    struct Encoding {
        const char* name;
        int format;
        int channels;
    };
    const Encoding encodings[] = {
        {"pcm-u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},
        {"pcm-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"pcm-24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1},
        {"pcm-32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2},
        {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2},
        {"extensible-16", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2},
        {"a-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1},
        {"mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1},
        {"ima-adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2},
        {"ms-adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2},
        {"gsm610", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1},
    };
    std::vector<NamedImage> images;
    for (const Encoding& e : encodings)
        images.push_back(
            {e.name, EncodeWave(e.format, e.channels, 8000, SineTone(440, 0.1, 8000, e.channels))});
    return images;
}

std::size_t DataOffset(const std::vector<std::uint8_t>& image) {
    for (std::size_t at = 12; at + 8 <= image.size();) {
        const std::uint32_t length = image[at + 4] | image[at + 5] << 8 | image[at + 6] << 16 |
                                     static_cast<std::uint32_t>(image[at + 7]) << 24;
        if (std::equal(image.begin() + at, image.begin() + at + 4, "data")) return at + 8;
        at += 8 + length + (length & 1);
    }
    throw std::runtime_error("no data chunk");
}

std::vector<NamedImage> CorruptWaves() {
    const auto pcm = MakeWave({1, 1, 8000, 16}, Pcm16Bytes(SineTone(440, 0.05, 8000, 1)));
    const auto tone = SineTone(440, 0.1, 8000, 2);
    const auto ima = EncodeWave(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 8000, tone);
    const auto msadpcm = EncodeWave(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 8000, tone);
    const auto gsm =
        EncodeWave(SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, SineTone(440, 0.1, 8000, 1));
    // Header offsets: 16 "fmt " length, 20 format tag, 22 channels, 24 rate, 32 block align,
    // 34 bits, 36 extension size, 38 samples per block, 40 ADPCM coefficient count.
    struct Field {
        const char* name;
        const std::vector<std::uint8_t>& base;
        std::size_t offset;
        int width;
        std::uint32_t value;
    };
    const Field fields[] = {
        {"fmt-length-0", pcm, 16, 4, 0},
        {"fmt-length-huge", pcm, 16, 4, 0xFFFFFFF0},
        {"format-tag-unknown", pcm, 20, 2, 0x1234},
        {"format-tag-mpeg-layer-3", pcm, 20, 2, 0x0055},
        {"format-tag-g721", pcm, 20, 2, 0x0040},
        {"extensible-without-extension", pcm, 20, 2, 0xFFFE},
        {"channels-0", pcm, 22, 2, 0},
        {"channels-65535", pcm, 22, 2, 0xFFFF},
        {"rate-0", pcm, 24, 4, 0},
        {"rate-1", pcm, 24, 4, 1},
        {"rate-huge", pcm, 24, 4, 0xFFFFFFFF},
        {"block-align-0", pcm, 32, 2, 0},
        {"bits-0", pcm, 34, 2, 0},
        {"bits-65535", pcm, 34, 2, 0xFFFF},
        {"ima-block-align-0", ima, 32, 2, 0},
        {"ima-block-align-1", ima, 32, 2, 1},
        {"ima-channels-8", ima, 22, 2, 8},
        {"ima-samples-per-block-0", ima, 38, 2, 0},
        {"ima-samples-per-block-huge", ima, 38, 2, 0xFFFF},
        {"ima-extension-0", ima, 36, 2, 0},
        {"msadpcm-block-align-0", msadpcm, 32, 2, 0},
        {"msadpcm-block-align-small", msadpcm, 32, 2, 7},
        {"msadpcm-channels-8", msadpcm, 22, 2, 8},
        {"msadpcm-samples-per-block-0", msadpcm, 38, 2, 0},
        {"msadpcm-samples-per-block-huge", msadpcm, 38, 2, 0xFFFF},
        {"msadpcm-coefficients-0", msadpcm, 40, 2, 0},
        {"msadpcm-coefficients-huge", msadpcm, 40, 2, 0xFFFF},
        {"gsm-channels-2", gsm, 22, 2, 2},
        {"gsm-block-align-0", gsm, 32, 2, 0},
        {"gsm-samples-per-block-0", gsm, 38, 2, 0},
    };
    std::vector<NamedImage> images;
    for (const Field& f : fields) {
        auto bytes = f.base;
        if (f.width == 2)
            Patch16(bytes, f.offset, static_cast<std::uint16_t>(f.value));
        else
            Patch32(bytes, f.offset, f.value);
        images.push_back({f.name, std::move(bytes)});
    }
    images.push_back({"header-only-34-bytes", {pcm.begin(), pcm.begin() + 34}});
    images.push_back({"no-data-chunk", MakeRiff({{"fmt ", FmtBytes({1, 1, 8000, 16})}})});
    images.push_back({"data-less-than-a-frame",
                      MakeRiff({{"fmt ", FmtBytes({1, 2, 8000, 16})}, {"data", {1, 2, 3}}})});
    images.push_back({"ima-less-than-a-block", {ima.begin(), ima.begin() + DataOffset(ima) + 255}});
    auto unknownSubformat = EncodeWave(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 8000, tone);
    Patch16(unknownSubformat, 44, 0x0055); // the subformat GUID's first bytes
    images.push_back({"extensible-mpeg-subformat", std::move(unknownSubformat)});
    images.push_back({"msadpcm-cut-in-header", {msadpcm.begin(), msadpcm.begin() + 60}});
    return images;
}

std::vector<NamedImage> HostileWaves() {
    const auto fmt = FmtBytes({1, 1, 8000, 16});
    const std::vector<std::uint8_t> data = {1, 0, 2, 0};
    // A LIST/INFO chunk whose one sub-chunk, of a kind the parser does not know, claims
    // 0xFFFFFFF7 bytes: added to its offset it wraps back onto its own marker.
    const std::vector<std::uint8_t> wrappingInfo = {'I', 'N', 'F',  'O',  'x',  'x',
                                                    'x', 'x', 0xF7, 0xFF, 0xFF, 0xFF};
    std::vector<NamedImage> images = {
        {"info-wraps-after-data",
         MakeRiff({{"fmt ", fmt}, {"data", data}, {"LIST", wrappingInfo}})},
        {"info-wraps-before-data",
         MakeRiff({{"fmt ", fmt}, {"LIST", wrappingInfo}, {"data", data}})},
    };
    std::vector<std::uint8_t> bigInfo = {'I', 'N', 'F', 'O'};
    for (int i = 0; i < 4096; ++i) {
        for (const char c : {'I', 'C', 'M', 'T', '\x02', '\0', '\0', '\0', 'x', '\0'})
            bigInfo.push_back(static_cast<std::uint8_t>(c));
    }
    images.push_back({"long-info", MakeRiff({{"fmt ", fmt}, {"LIST", bigInfo}, {"data", data}})});
    std::vector<Chunk> many = {{"fmt ", fmt}};
    for (int i = 0; i < 5000; ++i)
        many.push_back({"junk", {}});
    many.push_back({"data", data});
    images.push_back({"many-chunks", MakeRiff(many)});
    images.push_back({"unknown-chunks", MakeRiff({{"fmt ", fmt},
                                                  {"bext", std::vector<std::uint8_t>(602, 0xFF)},
                                                  {"cue ", {0xFF, 0xFF, 0xFF, 0xFF}},
                                                  {"fact", {0xFF, 0xFF, 0xFF, 0xFF}},
                                                  {"data", data},
                                                  {"PEAK", {0xFF, 0xFF, 0xFF, 0xFF}}})});
    // Every size field at the values that make arithmetic wrap or sign-flip.
    const auto base =
        MakeRiff({{"fmt ", fmt},
                  {"fact", {4, 0, 0, 0}},
                  {"LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 2, 0, 0, 0, 'x', 0}},
                  {"data", data},
                  {"LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 2, 0, 0, 0, 'x', 0}}});
    struct Field {
        const char* name;
        std::size_t offset;
    };
    // Offsets in base: RIFF 4, fmt 16, fact 40, LIST 52, its INAM 64, data 74, the last LIST 86
    // and its INAM 98.
    const Field fields[] = {{"riff", 4},  {"fmt", 16},  {"fact", 40},       {"list", 52},
                            {"inam", 64}, {"data", 74}, {"list-after", 86}, {"inam-after", 98}};
    for (const Field& f : fields)
        for (const std::uint32_t value :
             {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF7u}) {
            auto bytes = base;
            Patch32(bytes, f.offset, value);
            char name[64];
            std::snprintf(name, sizeof name, "%s-size-%08x", f.name, value);
            images.push_back({name, std::move(bytes)});
        }
    return images;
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

std::filesystem::path OutputFolder(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "writer");
        return {};
    }
    std::filesystem::create_directories(argv[1]);
    return argv[1];
}

} // namespace testsupport
