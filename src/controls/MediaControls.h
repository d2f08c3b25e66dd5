// The player as the desktop's media controls and the keyboard's media keys see it, for the
// drawing layers that speak to them: the commands they give and what they show of the player.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class MediaControls {
public:
    // A player without pause: Pause stops, and PlayPause plays or stops.
    enum class Command { Play, Pause, PlayPause, Stop };

    // The loaded sound.
    struct Track {
        std::string Id;          // an object path of ours, another for each other sound loaded
        std::string Url;         // a file URI of its full path; empty when that is unknown
        std::string Title;       // the file's name as the file list shows it (any bytes)
        std::int64_t Length = 0; // microseconds, from its frames; 0 when they cannot be told
        bool operator==(const Track&) const = default;
    };
    struct State {
        bool Playing = false; // exactly while its sound is heard
        // Whether Play would play: a sound is heard, or a file is selected for the Play button.
        bool CanPlay = false;
        double Volume = 1.0; // the loudness of every sound, 0 (silent) to 1 (as recorded)
        std::optional<Track> Loaded;
        bool operator==(const State&) const = default;
    };

    virtual ~MediaControls() = default;

    // Whether a command is taken now: not while an error box is shown, when the window takes no
    // input either.
    virtual bool Accepts() const = 0;
    // Runs a command as a click on the button it stands for is run; false, and nothing done or
    // kept for later, when the command is not taken.
    virtual bool Run(Command command) = 0;
    // The player now; a change since the last look is announced first.
    virtual const State& Now() = 0;
    // Opens the wave file that a file URI names as the user would: its folder chosen in the
    // lists, then the file in the file list, then Play clicked. False, and nothing done or kept
    // for later, when the URI names no wave file of this machine or the command is not taken.
    virtual bool Open(const std::string& uri) = 0;
    // Microseconds of the sound heard so far; 0 when none plays.
    virtual std::int64_t Position() const = 0;
    // Sets the loudness of the sound playing and of every later one, held within 0 to 1; a value
    // that is not a number changes nothing.
    virtual void SetVolume(double volume) = 0;
    // Told once of every change of the state, from the event loop after the change (or when the
    // state is looked at first, or at once for a new volume), with the state announced before
    // and the state now.
    std::function<void(const State& before, const State& now)> OnChange;
};
