// The sound service on SDL's audio output, decoding in SDL's audio callback. A device, once
// opened, stays open while the sounds it plays share one format and one name: a new sound then
// starts on the next device period. A while after the last sound ends or is stopped, the device
// is closed and SDL's audio shut down, so that nothing of the sound side runs or wakes while the
// player is idle and the sound server may suspend the card; the next play opens it again. Sound
// goes to the first sound server that answers, PulseAudio's or PipeWire's, and only without one
// to whichever other driver of SDL's starts first; SDL_AUDIODRIVER chooses instead when set.
#pragma once

#include "SoundOutput.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sound {

// Thread: any; every call holds SDL's lock. SDL's audio thread decodes.
class SdlSoundOutput final : public platform::SoundOutput {
public:
    // Audio is initialised on first use, not here. The device is released releaseDelay after the
    // last sound, so that a sound that soon follows starts at once.
    explicit SdlSoundOutput(std::chrono::milliseconds releaseDelay = std::chrono::seconds(3));
    ~SdlSoundOutput();
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    int OutputDeviceCount() override;
    bool Play(const std::uint8_t* image, std::int64_t size,
              const platform::SoundLabels& labels) override;
    void Stop() override;
    // Whether a sound is open that has not reached its end.
    bool Playing() override;
    // Taken from the next device period on.
    void SetVolume(double volume) override;
    // The notice is called on the thread that releases the device, once the sound's last frames
    // have been handed to the output.
    void SetEndNotice(std::function<void()> notice) override;

    // Frames of the current sound handed to the output so far (0 when none plays).
    std::int64_t FramesDelivered();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace sound
