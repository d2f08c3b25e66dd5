#include "WaveImage.h"

#include <algorithm>
#include <cstring>

namespace sound {

namespace {

// Channel counts and rates outside these the output cannot take (or would need absurd
// conversion buffers for).
constexpr std::uint32_t MaxChannels = 8;
constexpr std::uint32_t MinRate = 1000;
constexpr std::uint32_t MaxRate = 768000;

// Real files have a handful of chunks; a walk that meets more than this is not a sound file.
constexpr int MaxChunks = 1024;

constexpr std::uint16_t Pcm = 0x0001, MsAdpcm = 0x0002, IeeeFloat = 0x0003, ALaw = 0x0006,
                        MuLaw = 0x0007, ImaAdpcm = 0x0011, Gsm610 = 0x0031, Extensible = 0xFFFE;

// What follows the format tag in the subformat GUID of an extensible "fmt " chunk.
constexpr std::uint8_t GuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint32_t Le(const std::uint8_t* at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | at[i];
    return v;
}

void PutLe(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool Is(const std::uint8_t* at, const char* tag) {
    return std::memcmp(at, tag, 4) == 0;
}

// Whether a frame of whole bytes per sample, as the sample encodings store it, is what the chunk
// says its block is.
bool FramesAgree(std::uint32_t channels, std::uint32_t bits, std::uint32_t blockAlign) {
    return bits >= 1 && bits <= 64 && blockAlign == channels * ((bits + 7) / 8);
}

// The size of one whole unit of data (a frame, or a block of the block codecs) of a "fmt " chunk
// of an encoding we decode, with fields that agree; 0 for anything else.
std::uint32_t BlockBytes(const std::uint8_t* fmt, std::int64_t length) {
    if (length < 16) return 0;
    std::uint32_t tag = Le(fmt, 2);
    const std::uint32_t channels = Le(fmt + 2, 2), rate = Le(fmt + 4, 4);
    const std::uint32_t blockAlign = Le(fmt + 12, 2), bits = Le(fmt + 14, 2);
    // The extra bytes that the block codecs and the extensible form need, as far as the chunk
    // holds them; plain sample encodings need none, and what they say there is ignored.
    const std::uint32_t extension =
        length >= 18
            ? static_cast<std::uint32_t>(std::min<std::int64_t>(Le(fmt + 16, 2), length - 18))
            : 0;
    if (channels < 1 || channels > MaxChannels || rate < MinRate || rate > MaxRate ||
        blockAlign == 0)
        return 0;
    if (tag == Extensible) {
        // The subformat decides; only the plain sample encodings come this way.
        if (extension < 22 || std::memcmp(fmt + 26, GuidTail, sizeof GuidTail) != 0) return 0;
        tag = Le(fmt + 24, 2);
        if (tag != Pcm && tag != IeeeFloat && tag != ALaw && tag != MuLaw) return 0;
    }
    const std::uint32_t perBlock = extension >= 2 ? Le(fmt + 18, 2) : 0;
    switch (tag) {
    case Pcm:
        return bits <= 32 && FramesAgree(channels, bits, blockAlign) ? blockAlign : 0;
    case IeeeFloat:
        return (bits == 32 || bits == 64) && FramesAgree(channels, bits, blockAlign) ? blockAlign
                                                                                     : 0;
    case ALaw:
    case MuLaw:
        return bits == 8 && blockAlign == channels ? blockAlign : 0;
    case ImaAdpcm:
        // Per channel a 4-byte preamble holding one sample, then two samples a byte.
        return bits == 4 && blockAlign > 4 * channels && blockAlign % (4 * channels) == 0 &&
                       perBlock == (blockAlign - 4 * channels) * 2 / channels + 1
                   ? blockAlign
                   : 0;
    case MsAdpcm: {
        // Per channel a 7-byte preamble holding two samples, then two samples a byte; the
        // chunk carries the predictor coefficients, at least the seven standard ones.
        const std::uint32_t coefficients = extension >= 4 ? Le(fmt + 20, 2) : 0;
        return bits == 4 && blockAlign > 7 * channels && coefficients >= 7 && coefficients <= 256 &&
                       extension >= 4 + 4 * coefficients &&
                       perBlock == (blockAlign - 7 * channels) * 2 / channels + 2
                   ? blockAlign
                   : 0;
    }
    case Gsm610:
        // 65-byte blocks of 320 samples, mono.
        return channels == 1 && blockAlign == 65 && perBlock == 320 ? blockAlign : 0;
    default:
        return 0;
    }
}

// Frames in one block of data of a chunk that BlockBytes accepted.
std::int64_t FramesPerBlock(const std::uint8_t* fmt) {
    const std::uint32_t tag = Le(fmt, 2);
    return tag == MsAdpcm || tag == ImaAdpcm || tag == Gsm610 ? Le(fmt + 18, 2) : 1;
}

} // namespace

bool CanonicalWave::Parse(const std::uint8_t* image, std::int64_t size) {
    headerSize_ = dataSize_ = frames_ = 0;
    sampleRate_ = 0;
    data_ = nullptr;
    if (size < 20 || !Is(image, "RIFF") || !Is(image + 8, "WAVE") || !Is(image + 12, "fmt "))
        return false;
    const std::uint8_t* fmt = nullptr;
    const std::uint8_t* fact = nullptr;
    std::int64_t fmtLength = 0;
    // Every offset stays below size + 2^33, so nothing here can overflow.
    std::int64_t at = 12;
    for (int chunk = 0; chunk < MaxChunks && at <= size - 8; ++chunk) {
        const std::uint8_t* header = image + at;
        const std::int64_t length = Le(header + 4, 4), body = at + 8;
        if (Is(header, "data")) {
            if (!fmt) return false;
            data_ = image + body;
            const std::int64_t present = size - body;
            // 0 and sizes past the end are what writers leave when they never learnt the length.
            dataSize_ = length == 0 || length > present ? present : length;
            break;
        }
        const bool whole = length <= size - body;
        if (chunk == 0) {
            if (!whole || length > MaxFmt) return false;
            fmt = header + 8;
            fmtLength = length;
        } else if (Is(header, "fact") && !fact && whole && length >= 4) {
            fact = header + 8;
        }
        // Chunks are padded to an even length; a writer that forgot the pad before the data is
        // forgiven.
        at = body + length;
        if (length & 1 && !(at <= size - 4 && Is(image + at, "data"))) ++at;
    }
    const std::uint32_t block = fmt ? BlockBytes(fmt, fmtLength) : 0;
    // The data chunk's size field holds 32 bits, and so must the RIFF length.
    const std::int64_t header = 12 + 8 + fmtLength + (fmtLength & 1) + (fact ? 12 : 0) + 8;
    dataSize_ = std::min(dataSize_, std::int64_t{0xFFFFFFFF} - header);
    dataSize_ -= block ? dataSize_ % block : dataSize_;
    if (dataSize_ == 0) {
        data_ = nullptr;
        return false;
    }

    frames_ = dataSize_ / block * FramesPerBlock(fmt);
    sampleRate_ = Le(fmt + 4, 4);

    std::uint8_t* out = header_.data();
    const auto put = [&out](const void* bytes, std::int64_t count) {
        std::memcpy(out, bytes, static_cast<std::size_t>(count));
        out += count;
    };
    const auto putChunk = [&](const char* tag, std::int64_t length) {
        put(tag, 4);
        PutLe(out, static_cast<std::uint32_t>(length));
        out += 4;
    };
    putChunk("RIFF", header - 8 + dataSize_);
    put("WAVE", 4);
    putChunk("fmt ", fmtLength);
    put(fmt, fmtLength);
    if (fmtLength & 1) *out++ = 0;
    if (fact) {
        // Writers disagree on what it counts (libsndfile's own IMA writer puts one block's
        // samples there), so it decides nothing; a count past the data is cut to what is there.
        putChunk("fact", 4);
        PutLe(out, static_cast<std::uint32_t>(std::min<std::int64_t>(Le(fact, 4), frames_)));
        out += 4;
    }
    putChunk("data", dataSize_);
    headerSize_ = out - header_.data();
    return true;
}

std::int64_t CanonicalWave::Read(std::int64_t position, void* out, std::int64_t count) const {
    auto* to = static_cast<std::uint8_t*>(out);
    std::int64_t done = 0;
    if (position < 0 || count <= 0) return 0;
    if (position < headerSize_) {
        done = std::min(count, headerSize_ - position);
        std::memcpy(to, header_.data() + position, static_cast<std::size_t>(done));
    }
    const std::int64_t from = std::max<std::int64_t>(0, position + done - headerSize_);
    const std::int64_t rest = from < dataSize_ ? std::min(count - done, dataSize_ - from) : 0;
    if (rest > 0) std::memcpy(to + done, data_ + from, static_cast<std::size_t>(rest));
    return done + std::max<std::int64_t>(rest, 0);
}

bool CanonicalWave::IsPrefixOf(const std::uint8_t* image) const {
    return headerSize_ > 0 && data_ == image + headerSize_ &&
           std::memcmp(image, header_.data(), static_cast<std::size_t>(headerSize_)) == 0;
}

} // namespace sound
