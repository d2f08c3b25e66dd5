/*
 * Decodes a wave image through libsndfile, which reads it by callbacks over the canonical image
 * instead of from a file. Open parses the image into source_ and gives the library that object's
 * address, so source_ must stay put and unaltered until Close. Read then limits each request to
 * the frames the data holds, and ReadFrames fetches them in the sample type chosen at Open.
 */
#include "WaveDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sound {

namespace {

using Source = WaveDecoder::Source;

sf_count_t Length(void* user) {
    return static_cast<Source*>(user)->wave.Size();
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto& s = *static_cast<Source*>(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? s.position
                                                 : s.wave.Size();
    // As with a file, a position past the end is allowed and reads nothing there; one before
    // the start, or one that overflows, is refused.
    if (offset > 0 ? offset > INT64_MAX - base : offset < -base) return -1;
    s.position = base + offset;
    return s.position;
}

sf_count_t ReadBytes(void* out, sf_count_t count, void* user) {
    auto& s = *static_cast<Source*>(user);
    const sf_count_t n = s.wave.Read(s.position, out, count);
    s.position += n;
    return n;
}

sf_count_t WriteBytes(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<Source*>(user)->position;
}

// The order is fixed by the library's struct: length, seek, read, write, tell.
SF_VIRTUAL_IO ImageIo = {Length, Seek, ReadBytes, WriteBytes, Tell};

// Doubles are narrowed to float; 8-bit, A-law, mu-law, ADPCM and GSM data all take the default.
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
    // An earlier file still reads through source_, so it must be closed before Parse overwrites
    // that.
    Close();
    // The library sees only the canonical image: its header parse has nothing to walk.
    source_.position = read_ = 0;
    if (!source_.wave.Parse(image, size)) return false;
    SF_INFO info{};
    file_ = sf_open_virtual(&ImageIo, SFM_READ, &info, &source_);
    if (!file_) return false;
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if ((container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) || info.frames <= 0 ||
        info.channels < 1) {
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
    // With 1000 frames in the data and 900 read, a request for 512 becomes 100, which keeps out
    // padding that the library would decode after them.
    frames = std::min(frames, source_.wave.Frames() - read_);
    if (!file_ || frames <= 0) return 0;
    const std::int64_t got = ReadFrames(out, frames);
    read_ += got;
    return got;
}

std::int64_t WaveDecoder::ReadFrames(void* out, std::int64_t frames) {
    switch (format_.Kind) {
    case SampleKind::Int16:
        // The readf calls count frames, not samples, so out needs room for frames times Channels
        // values.
        return std::max<sf_count_t>(0, sf_readf_short(file_, static_cast<short*>(out), frames));
    case SampleKind::Int32:
        return std::max<sf_count_t>(0, sf_readf_int(file_, static_cast<int*>(out), frames));
    case SampleKind::Float32: {
        auto* samples = static_cast<float*>(out);
        // A negative result would put the end of the range below before its start.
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

} // namespace sound
