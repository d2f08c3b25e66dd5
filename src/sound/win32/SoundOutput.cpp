#include "SoundOutput.h"

#include "PlayableImage.h"

#include <chrono>
#include <utility>
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

namespace platform {

namespace {

// The system's simple sound service, playing from memory, in the background, once. It shows no
// sound in a mixer by name, so the labels have nowhere to go.
class Win32SoundOutput final : public SoundOutput {
public:
    ~Win32SoundOutput() { Stop(); }

    int OutputDeviceCount() override { return static_cast<int>(waveOutGetNumDevs()); }

    bool Play(const std::uint8_t* image, std::int64_t size, const SoundLabels&) override {
        if (OutputDeviceCount() == 0) return false;
        auto copy = sound::PlayableImage::Of(image, size);
        if (copy.Empty()) {
            // What the service does with an image it cannot play: cut off the sound, stay silent.
            Stop();
            return false;
        }
        // The call cuts off the sound that plays: on return the service no longer reads the copy
        // before, which may go.
        const bool accepted = sndPlaySoundA(reinterpret_cast<LPCSTR>(copy.Data()),
                                            SND_ASYNC | SND_NODEFAULT | SND_MEMORY) != FALSE;
        endsAt_ = accepted ? Clock::now() + copy.Length() : Clock::time_point{};
        playing_ = std::move(copy);
        return accepted;
    }

    void Stop() override {
        sndPlaySoundA(nullptr, SND_MEMORY);
        playing_ = {};
        endsAt_ = {};
    }

    // The service tells nothing of a sound once it has started: it is heard for its length.
    bool Playing() override { return Clock::now() < endsAt_; }

private:
    using Clock = std::chrono::steady_clock;

    sound::PlayableImage playing_; // what the service may be reading
    Clock::time_point endsAt_;     // of the sound started last
};

} // namespace

SoundOutput& SoundOutput::Default() {
    static Win32SoundOutput output;
    return output;
}

} // namespace platform
