// The system's simple sound service: plays one wave image from memory in the background.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

// How the desktop's sound mixer shows a sound while it plays. Both are only read during Play.
struct SoundLabels {
    std::string_view Application; // the program, by its title
    std::string_view Stream;      // the sound, by the name of its file (any bytes)
};

// Thread: the main thread; an implementation plays on threads of its own.
class SoundOutput {
public:
    // How many sound output devices there are; 0 when no audio system is usable.
    virtual int OutputDeviceCount() = 0;
    // Stops what is playing, then plays the image once from its first sample and returns at once.
    // The image is read in place while it plays: it must stay alive and unchanged until Stop (or
    // the next Play). False, and silent, when the image cannot be decoded or played.
    virtual bool Play(const std::uint8_t* image, std::int64_t size, const SoundLabels& labels) = 0;
    // Ends the sound at once; nothing when nothing plays.
    virtual void Stop() = 0;
    // Whether a sound is heard: from a Play that returned true until Stop, the next Play, or its
    // last sample. A service that cannot tell says no.
    virtual bool Playing() { return false; }
    // The loudness of the sound playing and of every later one: its samples times volume, from 0
    // (silent) to 1 (as recorded, the start). A service that cannot change it plays at 1.
    virtual void SetVolume(double /*volume*/) {}
    // Who is told that a sound has ended by itself (not by Stop or Play): called on a thread of
    // the service's own, never once SetEndNotice has returned with another. A service that
    // cannot tell never calls it.
    virtual void SetEndNotice(std::function<void()> /*notice*/) {}

    static SoundOutput& Default();

protected:
    ~SoundOutput() = default;
};

} // namespace platform
