/*
 * Builds wave images in memory, both well-formed ones and ones that mislead a reader. FmtBytes and
 * Pcm16Bytes turn a format and samples into chunk contents, and MakeRiff joins chunks into an
 * image with correct lengths. HostileWaves begins with such images and overwrites length fields
 * afterwards through Patch32, so the rest of the image stays consistent. WriteFile puts finished
 * bytes on disk.
 */
#include "WaveWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace testsupport {

namespace {

// Lowest byte first, as RIFF wants it: 8000 is 0x1F40 and becomes 40 1F 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes four characters and no terminator, so a shorter name must be filled up with blanks, as in
// "fmt ".
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> MakeRiff(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // Holds the place of the length, which is known only after the last chunk.
    Put32(out, 0);
    PutTag(out, "WAVE");
    for (const Chunk& chunk : chunks) {
        PutTag(out, chunk.Tag.c_str());
        Put32(out, static_cast<std::uint32_t>(chunk.Bytes.size()));
        out.insert(out.end(), chunk.Bytes.begin(), chunk.Bytes.end());
        // Chunks start at even offsets. The pad byte is not counted in the chunk's length: 3 bytes
        // are stated as 3 but take up 4.
        if (chunk.Bytes.size() % 2) out.push_back(0);
    }
    // The length leaves out the tag and itself, 8 bytes: an image of 44 bytes states 36.
    Patch32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

std::vector<std::uint8_t> FmtBytes(const PcmFormat& f) {
    // Bytes in one frame: 2 channels of 16 bits give 4, and at 8000 frames a second the byte rate
    // below is 32000.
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

// Overwrites in place and never grows the image; at() throws when the offset runs past its end.
void Patch16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
    for (int i = 0; i < 2; ++i)
        image.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void Patch32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        image.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Walks the chunks from 12, behind the RIFF header, and returns where the data bytes start. It
// relies on the lengths before the data chunk being intact.
std::size_t DataOffset(const std::vector<std::uint8_t>& image) {
    for (std::size_t at = 12; at + 8 <= image.size();) {
        // The top byte is made unsigned before the shift, since 0x80 << 24 does not fit a signed
        // int.
        const std::uint32_t length = image[at + 4] | image[at + 5] << 8 | image[at + 6] << 16 |
                                     static_cast<std::uint32_t>(image[at + 7]) << 24;
        if (std::equal(image.begin() + at, image.begin() + at + 4, "data")) return at + 8;
        // An odd length has a pad byte behind it: a length of 3 moves on by 12.
        at += 8 + length + (length & 1);
    }
    throw std::runtime_error("no data chunk");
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
    // Each round adds a whole sub-chunk of 10 bytes: tag, length 2, an x and a zero. With INFO in
    // front the list holds 40964 bytes.
    for (int i = 0; i < 4096; ++i) {
        for (const char c : {'I', 'C', 'M', 'T', '\x02', '\0', '\0', '\0', 'x', '\0'})
            bigInfo.push_back(static_cast<std::uint8_t>(c));
    }
    images.push_back({"long-info", MakeRiff({{"fmt ", fmt}, {"LIST", bigInfo}, {"data", data}})});
    std::vector<Chunk> many = {{"fmt ", fmt}};
    // Empty chunks take 8 bytes each, so a reader steps through 40000 bytes of headers before it
    // meets the data.
    for (int i = 0; i < 5000; ++i)
        many.push_back({"junk", {}});
    many.push_back({"data", data});
    images.push_back({"many-chunks", MakeRiff(many)});
    // The chunk lengths are right here; the contents are filled with 0xFF, so a 32-bit count read
    // from them is 0xFFFFFFFF.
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
    // Eight fields with six values give 48 images. 0x7FFFFFFF and 0x80000000 lie on both sides of
    // the signed limit. 0xFFFFFFF7 is odd, so with the 8 header bytes and a pad byte it adds up to
    // 0 in 32 bits.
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
    // 0.1 seconds at 8000 Hz are 800 frames; a fraction of a frame is cut off.
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * std::numbers::pi * frequency * i / sampleRate);
        // The channels get the same value. Scaling by 32767 keeps an amplitude of 1 within 16
        // bits, where 32768 would not fit; amplitude must not exceed 1.
        for (std::uint16_t c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
    return samples;
}

std::vector<std::uint8_t> Pcm16Bytes(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() * 2);
    // The cast keeps the bits of negative samples: -2 becomes FE FF.
    for (const std::int16_t s : samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // One check covers opening and writing, as a write to a stream that did not open leaves it
    // failed too.
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::filesystem::path OutputFolder(int argc, char* argv[]) {
    // The empty path tells the caller that the arguments were wrong. argc can be 0, and argv[0] is
    // then null.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "writer");
        return {};
    }
    std::filesystem::create_directories(argv[1]);
    return argv[1];
}

} // namespace testsupport
