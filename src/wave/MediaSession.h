// The player as the desktop's media controls and the keyboard's media keys see it: the commands
// they give, run as clicks on the window's own buttons, and what they show of the player.
#pragma once

#include "Controls.h"
#include "FileCtrl.h"
#include "Forms.h"
#include "LMDWave.h"
#include "MediaControls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MediaSession final : public MediaControls {
public:
    // Listens to the player and to the file list whose selected file play plays from now on;
    // folders is the directory list that shows the file list's folder. Lives shorter than the
    // form that holds the controls.
    MediaSession(TApplication& application, TButton& play, TButton& stop,
                 TDirectoryListBox& folders, TFileListBox& files, TLMDWaveComp& player);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    bool Accepts() const override;
    // Runs a command through the application's dispatch, as a click on the button it stands for
    // (Play, or Stop) is run: its errors in the same error box, held while a handler waits and
    // run after it. Play clicks Play only when it would play: no sound is heard and a file is
    // selected; else it does nothing. PlayPause stops when a sound is heard as it runs, and plays
    // as Play otherwise. False, and nothing done or kept for later, when the command is not taken.
    bool Run(Command command) override;
    const State& Now() override;
    // Run through the application's dispatch as Run is. The lists go to the file's folder as when
    // the user opens it in the directory list, unless it is the one they show (as the system
    // reports it); a file the file list then does not hold, or a folder the system refuses, is
    // not played.
    bool Open(const std::string& uri) override;
    std::int64_t Position() const override;
    // The sound service plays at that volume from now on.
    void SetVolume(double volume) override;

private:
    bool CanPlay() const;
    void Changed();
    void Update();

    TApplication& application_;
    TButton& play_;
    TButton& stop_;
    TDirectoryListBox& folders_;
    TFileListBox& files_;
    TLMDWaveComp& player_;
    State state_;
    double volume_ = 1.0;
    std::int64_t tracks_ = 0;             // sounds loaded so far, each other than the one before
    bool updating_ = false;               // an update is posted
    std::shared_ptr<MediaSession*> self_; // what a posted update finds, null once it is gone
};

// The file URI of a full POSIX path: "file://", then each of the path's bytes as it is when it is
// unreserved in a URI or a "/", else percent-encoded.
std::string FileUri(const std::string& path);
// The full path of the wave file that a URI names on this machine: "file://" (letters of any case),
// no host or "localhost", then a path whose percent-escapes stand for its bytes, with a name that
// ends in ".wav" (any case), the wave files' type. Nothing for any other URI, for a query or a
// fragment, a broken escape, or an escaped zero byte or "/".
std::optional<std::string> WaveFileOfUri(const std::string& uri);
