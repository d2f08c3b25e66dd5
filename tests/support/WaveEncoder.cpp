// The wave images that take a real encoder to make: libsndfile's own writer, so that every
// encoding is written as a widely used library writes it. Linux builds only.
#include "WaveWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <stdexcept>

namespace testsupport {

namespace {

// A growing file in memory for libsndfile's writer.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // May lie past the end after a seek: a read there gives 0 bytes, and a write fills the gap
    // with zeros.
    sf_count_t position = 0;
};

// The callbacks stand in the order of libsndfile's struct: length, seek, read, write, tell. Their
// user pointer is the MemoryFile handed to sf_open_virtual.
SF_VIRTUAL_IO MemoryFileIo = {
    [](void* user) -> sf_count_t {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
    },
    [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto& f = *static_cast<MemoryFile*>(user);
        // An offset of -4 from the end of 44 bytes leads to position 40.
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? f.position
                                                     : static_cast<sf_count_t>(f.bytes.size());
        return f.position = base + offset;
    },
    [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto& f = *static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(f.bytes.size());
        // Limited to what is left: 10 bytes asked for at position 40 of 44 give 4. The lower bound
        // of 0 keeps a position past the end from giving a negative count.
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f.position));
        std::copy_n(f.bytes.begin() + f.position, n, static_cast<std::uint8_t*>(out));
        f.position += n;
        return n;
    },
    [](const void* in, sf_count_t count, void* user) -> sf_count_t {
        auto& f = *static_cast<MemoryFile*>(user);
        // Grows only when the write passes the end, so a header rewritten at the start leaves the
        // samples behind it in place.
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
    // libsndfile holds a pointer to this object until sf_close, so it must outlive the handle.
    MemoryFile file;
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    SNDFILE* sf = sf_open_virtual(&MemoryFileIo, SFM_WRITE, &info, &file);
    // A failed open leaves no handle, so the reason is asked for with null.
    if (!sf) throw std::runtime_error(std::string("cannot encode: ") + sf_strerror(nullptr));
    // Written as floats in [-1, 1), so float files hold normalized samples too.
    std::vector<float> normalized(samples.begin(), samples.end());
    for (float& v : normalized)
        v /= 32768.0f;
    // Counts frames, not samples: 1600 samples in 2 channels are 800 frames. The division drops an
    // incomplete last frame.
    sf_writef_float(sf, normalized.data(), static_cast<sf_count_t>(samples.size()) / channels);
    // Closing writes out the last block and completes the header, so bytes is final only after it.
    sf_close(sf);
    return file.bytes;
}

std::vector<NamedImage> EveryEncoding() {
    struct Encoding {
        const char* name;
        int format;
        int channels;
    };
    // The container and the sample encoding are joined into one format number. Each image holds
    // 0.1 seconds at 8000 Hz, 800 frames, and the channel count must be one the encoding can take:
    // GSM 6.10 is mono.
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

// Starts from valid images and damages one thing in each, by a changed field, a cut or a missing
// part, so a reader's answer can be tied to that one cause.
std::vector<NamedImage> CorruptWaves() {
    const auto pcm = MakeWave({1, 1, 8000, 16}, Pcm16Bytes(SineTone(440, 0.05, 8000, 1)));
    const auto tone = SineTone(440, 0.1, 8000, 2);
    // The compressed images come from libsndfile because their fmt chunks carry extension fields
    // that FmtBytes does not write.
    const auto ima = EncodeWave(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 8000, tone);
    const auto msadpcm = EncodeWave(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 8000, tone);
    const auto gsm =
        EncodeWave(SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, SineTone(440, 0.1, 8000, 1));
    // Header offsets: 16 "fmt " length, 20 format tag, 22 channels, 24 rate, 32 block align,
    // 34 bits, 36 extension size, 38 samples per block, 40 ADPCM coefficient count.
    struct Field {
        const char* name;
        // A reference into the images above, which must therefore outlive the table.
        const std::vector<std::uint8_t>& base;
        std::size_t offset;
        // 2 or 4 bytes; with 2, just the low half of value is written.
        int width;
        std::uint32_t value;
    };
    // Offsets from 36 on are used with the compressed images only: the fmt chunk of pcm ends at
    // 36, where its data chunk begins.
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
        // A copy, because many fields share one base and a change must not carry over into the
        // next image.
        auto bytes = f.base;
        if (f.width == 2)
            Patch16(bytes, f.offset, static_cast<std::uint16_t>(f.value));
        else
            Patch32(bytes, f.offset, f.value);
        images.push_back({f.name, std::move(bytes)});
    }
    // The RIFF header takes 12 bytes, the chunk header 8 and the fmt fields 16, 36 in all, so a
    // cut at 34 loses just the bits per sample.
    images.push_back({"header-only-34-bytes", {pcm.begin(), pcm.begin() + 34}});
    images.push_back({"no-data-chunk", MakeRiff({{"fmt ", FmtBytes({1, 1, 8000, 16})}})});
    // A frame of 2 channels with 16 bits takes 4 bytes, but the chunk states 3. The pad byte
    // MakeRiff adds is not part of that length.
    images.push_back({"data-less-than-a-frame",
                      MakeRiff({{"fmt ", FmtBytes({1, 2, 8000, 16})}, {"data", {1, 2, 3}}})});
    // The data chunk still states its full length while 255 of its bytes remain. DataOffset is
    // needed because this header is longer than the plain 44 bytes.
    images.push_back({"ima-less-than-a-block", {ima.begin(), ima.begin() + DataOffset(ima) + 255}});
    // The fmt fields begin at 20 and the subformat lies 24 bytes into them, at 44. The format tag
    // itself stays extensible.
    auto unknownSubformat = EncodeWave(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 8000, tone);
    Patch16(unknownSubformat, 44, 0x0055); // the subformat GUID's first bytes
    images.push_back({"extensible-mpeg-subformat", std::move(unknownSubformat)});
    // The seven coefficient pairs of 4 bytes run from 42 to 70, so the cut falls inside the fifth.
    images.push_back({"msadpcm-cut-in-header", {msadpcm.begin(), msadpcm.begin() + 60}});
    return images;
}

} // namespace testsupport
