/*
 * Readies a wave image for a service that reads by the image's own sizes. Of parses the image,
 * then points at the caller's bytes or fills a block of its own: data_ is what gets played,
 * memory_ is set only when there is a block to give back.
 */
#include "PlayableImage.h"

#include "ImageMemory.h"
#include "WaveImage.h"

#include <cstdint>
#include <utility>

namespace sound {

PlayableImage PlayableImage::Of(const std::uint8_t* image, std::int64_t size) {
    PlayableImage copy;
    CanonicalWave wave;
    if (!image || size <= 0 || !wave.Parse(image, size)) return copy;
    const std::int64_t length = wave.Size();
    if (length <= 0 || static_cast<std::uint64_t>(length) > SIZE_MAX) return copy;
    if (wave.IsPrefixOf(image)) {
        copy.data_ = image;
    } else {
        copy.memory_ =
            static_cast<std::uint8_t*>(platform::AllocateImage(static_cast<std::size_t>(length)));
        if (!copy.memory_) return copy;
        copy.data_ = copy.memory_;
    }
    copy.size_ = static_cast<std::size_t>(length);
    if (wave.SampleRate() > 0)
        copy.length_ = std::chrono::microseconds(wave.Frames() * 1'000'000 / wave.SampleRate());
    // Comes after size_ is set, since Free hands that size back with the block; a short read
    // leaves the result empty.
    if (copy.memory_ && wave.Read(0, copy.memory_, length) != length) copy.Free();
    return copy;
}

PlayableImage::~PlayableImage() {
    Free();
}

// The source is left empty, so its destructor cannot free the block again.
PlayableImage::PlayableImage(PlayableImage&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), memory_(std::exchange(other.memory_, nullptr)),
      size_(std::exchange(other.size_, 0)), length_(std::exchange(other.length_, {})) {}

PlayableImage& PlayableImage::operator=(PlayableImage&& other) noexcept {
    if (this != &other) {
        // The old block goes first, while its pointer and size are still known.
        Free();
        data_ = std::exchange(other.data_, nullptr);
        memory_ = std::exchange(other.memory_, nullptr);
        size_ = std::exchange(other.size_, 0);
        length_ = std::exchange(other.length_, {});
    }
    return *this;
}

void PlayableImage::Free() {
    platform::FreeImage(memory_, size_);
    data_ = nullptr;
    memory_ = nullptr;
    size_ = 0;
    length_ = {};
}

} // namespace sound
