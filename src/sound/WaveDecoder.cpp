#include "WaveDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

using Source = WaveDecoder::Source;

// Channel counts and rates outside these the output cannot take (or would need absurd
// conversion buffers for).
constexpr int MaxChannels = 8;
constexpr int MinRate = 1000;
constexpr int MaxRate = 768000;

sf_count_t Length(void* user) {
    return static_cast<Source*>(user)->size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto& s = *static_cast<Source*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.position : s.size;
    // As with a file, a position past the end is allowed and reads nothing there; one before
    // the start, or one that overflows, is refused.
    if (offset > 0 ? offset > INT64_MAX - base : offset < -base) return -1;
    s.position = base + offset;
    return s.position;
}

sf_count_t ReadBytes(void* out, sf_count_t count, void* user) {
    auto& s = *static_cast<Source*>(user);
    const sf_count_t n =
        std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(0, s.size - s.position));
    if (n > 0) std::memcpy(out, s.data + s.position, static_cast<std::size_t>(n));
    s.position += n;
    return n;
}

sf_count_t WriteBytes(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<Source*>(user)->position;
}

SF_VIRTUAL_IO ImageIo = {Length, Seek, ReadBytes, WriteBytes, Tell};

std::uint32_t Le(const std::uint8_t* at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | at[i];
    return v;
}

// What the decoder is spared: headers it would guess its way around, and data it would play
// only in part. The "fmt " chunk must be the first, its fields must agree with each other, and
// the "data" chunk must lie wholly within the image.
bool HeaderIsSound(const std::uint8_t* image, std::int64_t size) {
    if (size < 36 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0 ||
        std::memcmp(image + 12, "fmt ", 4) != 0)
        return false;
    const std::int64_t fmtLength = Le(image + 16, 4);
    if (fmtLength < 16 || 20 + fmtLength > size) return false;
    const std::uint8_t* fmt = image + 20;
    const std::uint32_t tag = Le(fmt, 2), channels = Le(fmt + 2, 2), blockAlign = Le(fmt + 12, 2);
    const std::uint32_t bits = Le(fmt + 14, 2);
    const std::uint32_t extension = fmtLength >= 18 ? Le(fmt + 16, 2) : 0;
    if (blockAlign == 0 || (fmtLength >= 18 && 18 + extension > fmtLength)) return false;
    switch (tag) {
    case 0x0001: // PCM
    case 0x0003: // IEEE float
    case 0x0006: // A-law
    case 0x0007: // mu-law
        if (blockAlign != channels * ((bits + 7) / 8)) return false;
        break;
    case 0xFFFE: // extensible
        if (extension < 22 || blockAlign != channels * ((bits + 7) / 8)) return false;
        break;
    case 0x0002: // MS ADPCM: samples per block, then at least the seven standard coefficients
        if (extension < 4 || Le(fmt + 18, 2) == 0 || Le(fmt + 20, 2) < 7 ||
            extension < 4 + 4 * Le(fmt + 20, 2))
            return false;
        break;
    case 0x0011: // IMA ADPCM
    case 0x0031: // GSM 6.10
        if (extension < 2 || Le(fmt + 18, 2) == 0) return false;
        break;
    default:
        break;
    }
    // Chunks are padded to an even length.
    for (std::int64_t at = 20 + fmtLength + (fmtLength & 1); at + 8 <= size;) {
        const std::int64_t length = Le(image + at + 4, 4);
        if (std::memcmp(image + at, "data", 4) == 0) return at + 8 + length <= size;
        at += 8 + length + (length & 1);
    }
    return false;
}

SampleKind KindOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return SampleKind::Float32;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return SampleKind::Int32;
    default:
        return SampleKind::Int16;
    }
}

} // namespace

bool WaveDecoder::Open(const std::uint8_t* image, std::int64_t size) {
    Close();
    if (!HeaderIsSound(image, size)) return false;
    source_ = {image, size, 0};
    SF_INFO info{};
    file_ = sf_open_virtual(&ImageIo, SFM_READ, &info, &source_);
    if (!file_) return false;
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if ((container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) || info.frames <= 0 ||
        info.channels < 1 || info.channels > MaxChannels || info.samplerate < MinRate ||
        info.samplerate > MaxRate) {
        Close();
        return false;
    }
    format_ = {info.channels, info.samplerate, KindOf(info.format)};
    return true;
}

void WaveDecoder::Close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    format_ = {};
}

std::int64_t WaveDecoder::Read(void* out, std::int64_t frames) {
    if (!file_ || frames <= 0) return 0;
    switch (format_.Kind) {
    case SampleKind::Int16:
        return std::max<sf_count_t>(0, sf_readf_short(file_, static_cast<short*>(out), frames));
    case SampleKind::Int32:
        return std::max<sf_count_t>(0, sf_readf_int(file_, static_cast<int*>(out), frames));
    case SampleKind::Float32: {
        auto* samples = static_cast<float*>(out);
        const sf_count_t n = std::max<sf_count_t>(0, sf_readf_float(file_, samples, frames));
        // Float files may hold NaN or infinities; the output's conversion is undefined for them.
        std::replace_if(
            samples, samples + n * format_.Channels, [](float v) { return !std::isfinite(v); },
            0.0f);
        return n;
    }
    }
    return 0;
}

} // namespace platform
