// The player as the desktop's media controls and the keyboard's media keys see it: the commands
// they give, run as clicks on the window's own buttons, and what they show of the player.
#pragma once

#include "Controls.h"
#include "Forms.h"
#include "LMDWave.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class MediaSession {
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
        std::optional<Track> Loaded;
        bool operator==(const State&) const = default;
    };

    // Listens to the player from now on; lives shorter than the form that holds the controls.
    MediaSession(TApplication& application, TButton& play, TButton& stop, TLMDWaveComp& player);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    // Whether a command is taken now: not while an error box is shown, when the window takes no
    // input either.
    bool Accepts() const;
    // Runs a command through the application's dispatch, as a click on the button it stands for
    // (Play, or Stop) is run: its errors in the same error box, held while a handler waits and
    // run after it. PlayPause stops when a sound is heard as it runs, and plays otherwise. False,
    // and nothing done or kept for later, when the command is not taken.
    bool Run(Command command);

    // The player now; a change since the last look is announced first.
    const State& Now();
    // Microseconds of the sound heard so far; 0 when none plays.
    std::int64_t Position() const;

    // Told once of every change of the state, from the event loop after the change (or when the
    // state is looked at first), with the state announced before and the state now.
    std::function<void(const State& before, const State& now)> OnChange;

private:
    void Changed();
    void Update();

    TApplication& application_;
    TButton& play_;
    TButton& stop_;
    TLMDWaveComp& player_;
    State state_;
    std::int64_t tracks_ = 0;             // sounds loaded so far, each other than the one before
    bool updating_ = false;               // an update is posted
    std::shared_ptr<MediaSession*> self_; // what a posted update finds, null once it is gone
};

// The file URI of a full POSIX path: "file://", then each of the path's bytes as it is when it is
// unreserved in a URI or a "/", else percent-encoded.
std::string FileUri(const std::string& path);
