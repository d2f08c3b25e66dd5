// The sound service on SDL's audio output, decoding in SDL's audio callback. The device, once
// opened, stays open while the sounds it plays share one format: a new sound then starts on the
// next device period, and Stop leaves the device playing silence.
#pragma once

#include "SoundOutput.h"
#include "WaveDecoder.h"

#include <memory>

namespace platform {

class SdlSoundOutput final : public SoundOutput {
public:
    // Audio is initialised on first use, not here.
    SdlSoundOutput();
    ~SdlSoundOutput();
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    int OutputDeviceCount() override;
    bool Play(const std::uint8_t* image, std::int64_t size) override;
    void Stop() override;

    // Frames of the current sound handed to the output so far (0 when none plays).
    std::int64_t FramesDelivered();
    // Whether a sound is open that has not reached its end.
    bool Playing();

    struct Voice;

private:
    bool Initialise();
    bool OpenDevice(const DecodedFormat& format);
    void CloseDevice();

    bool initialised_ = false;
    std::uint32_t device_ = 0;
    DecodedFormat deviceFormat_;
    std::unique_ptr<Voice> voice_; // read by the audio callback, changed only under the device lock
};

} // namespace platform
