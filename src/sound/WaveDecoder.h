// Streaming decode of a wave image in memory: parses the header when opened and decodes a few
// frames at a time from the caller's bytes, which must stay alive and unchanged meanwhile.
#pragma once

#include "WaveImage.h"

#include <cstdint>

struct sf_private_tag;

namespace sound {

// How decoded frames come out: 16-bit for formats of at most 16 bits, 32-bit for wider integer
// samples, floats for float and double data.
enum class SampleKind { Int16, Int32, Float32 };

struct DecodedFormat {
    int Channels = 0;
    int SampleRate = 0;
    SampleKind Kind = SampleKind::Int16;
    int FrameBytes() const { return Channels * (Kind == SampleKind::Int16 ? 2 : 4); }
    bool operator==(const DecodedFormat&) const = default;
};

// Thread: one at a time per decoder (the sound service's, under SDL's lock).
class WaveDecoder {
public:
    WaveDecoder() = default;
    ~WaveDecoder() { Close(); }
    WaveDecoder(const WaveDecoder&) = delete;
    WaveDecoder& operator=(const WaveDecoder&) = delete;

    // Opens a RIFF/WAVE image (plain or extensible) of an encoding we decode with at least one
    // whole frame of data (see CanonicalWave). False, and closed, for anything else.
    bool Open(const std::uint8_t* image, std::int64_t size);
    void Close();
    const DecodedFormat& Format() const { return format_; }

    // Decodes up to frames frames into out (Format().FrameBytes() each); returns how many came.
    // Fewer than asked means the sound has ended (or the data is broken from there on).
    std::int64_t Read(void* out, std::int64_t frames);

    // The image as the library reads it.
    struct Source {
        CanonicalWave wave;
        std::int64_t position = 0;
    };

private:
    std::int64_t ReadFrames(void* out, std::int64_t frames);

    Source source_;
    std::int64_t read_ = 0;
    sf_private_tag* file_ = nullptr;
    DecodedFormat format_;
};

} // namespace sound
