// The player as the desktop's media controls and the keyboard's media keys see it: the commands
// they give, run as clicks on the window's own buttons, and what they show of the player.
#pragma once

#include "Controls.h"
#include "Forms.h"
#include "LMDWave.h"
#include "MediaControls.h"

#include <cstdint>
#include <memory>
#include <string>

class MediaSession final : public MediaControls {
public:
    // Listens to the player from now on; lives shorter than the form that holds the controls.
    MediaSession(TApplication& application, TButton& play, TButton& stop, TLMDWaveComp& player);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    bool Accepts() const override;
    // Runs a command through the application's dispatch, as a click on the button it stands for
    // (Play, or Stop) is run: its errors in the same error box, held while a handler waits and
    // run after it. PlayPause stops when a sound is heard as it runs, and plays otherwise. False,
    // and nothing done or kept for later, when the command is not taken.
    bool Run(Command command) override;
    const State& Now() override;
    std::int64_t Position() const override;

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
