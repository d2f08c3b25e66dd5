// The wave player component and the wave image it holds.
#pragma once

#include "Classes.h"
#include "Streams.h"
#include "SysUtils.h"

#include <chrono>
#include <cstdint>
#include <string>

// Content that has a wave mark in the wrong place or of the wrong kind.
class EInvalidWave : public Exception {
    using Exception::Exception;
};
// Content that ends before the wave check is complete.
class EErrorCheckingWave : public Exception {
    using Exception::Exception;
};

// The wave check on a file's content: "RIFF" at byte 0, "WAVE" at 8, "fmt " at 12, and at least
// 34 bytes, taken in that order; the first step that fails raises. name is only for the message.
void CheckWave(const std::uint8_t* data, std::int64_t size, const std::string& name);

// A wave image: the complete content of one file, or nothing.
class TLMDWave {
public:
    bool Empty() const { return image_.Size() == 0; }
    const std::uint8_t* Data() const { return image_.Memory(); }
    std::int64_t Size() const { return image_.Size(); }
    // The name of the file it came from, without its directory.
    const std::string& Name() const { return name_; }
    // The full path of that file as it was loaded; empty when the current directory of a
    // relative name could not be told.
    const std::string& Path() const { return path_; }

private:
    friend class TLMDWaveComp;
    TMemoryStream image_;
    std::string name_;
    std::string path_;
};

// Plays one wave image at a time through the system's sound service. The image stays alive and
// unchanged while it may be playing: every path that frees it stops the sound first.
class TLMDWaveComp : public TComponent {
public:
    using TComponent::TComponent;
    ~TLMDWaveComp() override;

    const TLMDWave& Wave() const { return wave_; }

    // Reads the whole file and takes it when it passes the wave check; an empty file empties the
    // player. Any error leaves the held image, and a sound that is playing, as they were.
    void LoadFromFile(const std::string& FileName);
    // Plays the held image in the background, shown in the desktop's mixer by the title of the
    // application that owns the player and the file's name; false when nothing was started.
    bool Play();
    void Stop();

    // Whether its sound is heard: from the Play that started it until a stop, another play (of
    // any player) or the sound's end.
    bool Playing() const;
    // How long its sound has played; zero when none plays.
    std::chrono::microseconds Elapsed() const;
    // Raised on the main thread after each load, play and stop, and from the event loop of the
    // application that owns the player when its sound has ended by itself.
    TNotifyEvent OnChange;

private:
    using Clock = std::chrono::steady_clock;

    // Holds image, loaded from fileName (path: in full), in place of the image held before.
    void Hold(TMemoryStream image, const std::string& fileName, std::string path);
    void Changed();

    TLMDWave wave_;
    Clock::time_point playedAt_;
    // The player whose sound the sound service plays, or played last; it is told of the end.
    static inline TLMDWaveComp* sounding_ = nullptr;
};
