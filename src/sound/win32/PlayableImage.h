// What the system's sound service is handed to play from memory. The service is given no length
// and trusts the sizes an image declares, so it sees only a canonical image (the format and the
// data really there, nothing else): the caller's image itself where it is one already, which the
// caller keeps while it may play; else a copy, in memory of its own that lives as long as the
// service may read it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sound {

// Thread: one at a time per object.
class PlayableImage {
public:
    PlayableImage() = default;
    // The canonical form of image, in place or copied; empty when the image holds nothing to
    // play or the memory for a copy cannot be had.
    static PlayableImage Of(const std::uint8_t* image, std::int64_t size);

    ~PlayableImage();
    PlayableImage(PlayableImage&& other) noexcept;
    PlayableImage& operator=(PlayableImage&& other) noexcept;
    PlayableImage(const PlayableImage&) = delete;
    PlayableImage& operator=(const PlayableImage&) = delete;

    bool Empty() const { return data_ == nullptr; }
    // How long the sound lasts, from its frames and rate.
    std::chrono::microseconds Length() const { return length_; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void Free();

    const std::uint8_t* data_ = nullptr;
    std::uint8_t* memory_ = nullptr; // the copy's, when there is one
    std::size_t size_ = 0;
    std::chrono::microseconds length_{};
};

} // namespace sound
