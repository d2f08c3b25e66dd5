// What of an untrusted wave image the decoder is shown: a header of our own making that holds the
// image's "fmt " chunk (and "fact", when there is one) and a "data" chunk whose size is what is
// really there, followed by the image's data bytes, served in place. No other chunk, and no size
// field the image declares, ever reaches the decoder.
#pragma once

#include <array>
#include <cstdint>

namespace sound {

// Thread: one at a time per image.
class CanonicalWave {
public:
    // Walks the image's chunks. False when it holds nothing to decode: no "fmt " first, an
    // encoding that is not ours to decode, fields that disagree, or not one whole frame (block,
    // for the block codecs) of data. A data chunk that runs past the image, or that declares 0 or
    // 0xFFFFFFFF bytes as streaming writers do, holds what is there, cut to whole frames.
    bool Parse(const std::uint8_t* image, std::int64_t size);

    // The canonical image: the header, then the data.
    std::int64_t Size() const { return headerSize_ + dataSize_; }
    // Copies up to count bytes from position on; returns how many there were.
    std::int64_t Read(std::int64_t position, void* out, std::int64_t count) const;
    // Whether the canonical image is the first Size() bytes of the image parsed, byte for byte.
    bool IsPrefixOf(const std::uint8_t* image) const;

    std::int64_t DataSize() const { return dataSize_; }
    // The frames the data holds: the library may count more (padding blocks it decodes anew).
    std::int64_t Frames() const { return frames_; }
    // Frames a second.
    std::uint32_t SampleRate() const { return sampleRate_; }

private:
    // RIFF, WAVE, "fmt " and its bytes, "fact" and its four, "data".
    static constexpr std::int64_t MaxFmt = 1024;
    static constexpr std::int64_t MaxHeader = 12 + 8 + MaxFmt + 12 + 8;

    std::array<std::uint8_t, MaxHeader> header_{};
    std::int64_t headerSize_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::int64_t dataSize_ = 0;
    std::int64_t frames_ = 0;
    std::uint32_t sampleRate_ = 0;
};

} // namespace sound
