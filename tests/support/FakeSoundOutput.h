// A sound service that only records what it was asked. While it "plays" an image it reads it on
// every later call, so an image freed or changed before the sound was stopped shows (and the
// sanitizer build catches the read of freed memory).
#pragma once

#include "SoundOutput.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace testsupport {

class FakeSoundOutput final : public platform::SoundOutput {
public:
    int devices = 1;
    bool accepts = true;
    std::vector<std::string> calls;        // "play" and "stop", in order
    std::vector<std::uint8_t> playedFirst; // first bytes of the image last played
    const std::uint8_t* playing = nullptr; // the image being played, if any
    bool imageChangedWhilePlaying = false;
    std::string application, stream; // the labels of the last play
    double volume = 1.0;

    int OutputDeviceCount() override { return devices; }
    bool Play(const std::uint8_t* image, std::int64_t size,
              const platform::SoundLabels& labels) override {
        Release();
        calls.push_back("play");
        application = labels.Application;
        stream = labels.Stream;
        if (!accepts) return false;
        playing = image;
        size_ = size;
        sum_ = Sum();
        playedFirst.assign(image, image + std::min<std::int64_t>(size, 16));
        return true;
    }
    void Stop() override {
        Release();
        calls.push_back("stop");
    }
    bool Playing() override { return playing != nullptr; }
    void SetVolume(double level) override { volume = level; }
    void SetEndNotice(std::function<void()> notice) override { notice_ = std::move(notice); }
    // The sound reaches its end: the service no longer reads the image and tells so.
    void End() {
        Release();
        if (notice_) notice_();
    }
    // Reads the playing image, as a sound service would, and checks it is unchanged.
    void Touch() {
        if (playing && Sum() != sum_) imageChangedWhilePlaying = true;
    }

private:
    void Release() {
        Touch();
        playing = nullptr;
    }
    std::uint64_t Sum() const {
        return std::accumulate(playing, playing + size_, std::uint64_t{0});
    }
    std::int64_t size_ = 0;
    std::uint64_t sum_ = 0;
    std::function<void()> notice_;
};

} // namespace testsupport
