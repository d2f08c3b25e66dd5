// A private PulseAudio server for one test, never the user's own: its own runtime folder and
// socket, one null sink whose monitor records exactly what reached it. While it lives, this
// process's SDL and libpulse talk to it (SDL_AUDIODRIVER, PULSE_SERVER).
#pragma once

#include "TempTree.h"

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class SoundServer {
public:
    // The sink's format: what a recording holds.
    static constexpr int Rate = 48000;
    static constexpr int Channels = 2;

    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty when the server runs; otherwise why it could not start (the test is then skipped).
    const std::string& Failure() const { return failure_; }
    // Ends the server as a crash would, or starts it again on the same socket.
    void Kill();
    bool Start();

    // Records the sink's monitor from now on, as float samples interleaved over the channels.
    class Recording {
    public:
        explicit Recording(SoundServer& server);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        // Ends the recording and returns what it holds.
        std::vector<float> Stop();

    private:
        std::string file_;
        pid_t pid_ = -1;
    };

    // The clients' playback streams, each as its properties (application.name, media.name, ...).
    std::vector<std::map<std::string, std::string>> Streams();
    // The sink's state as the server reports it: RUNNING, IDLE or SUSPENDED.
    std::string SinkState();

private:
    friend class Recording;
    // Runs a client tool against this server; its standard output.
    std::string Run(const std::vector<std::string>& arguments);
    pid_t Spawn(const std::vector<std::string>& arguments, const std::string& output);

    testsupport::TempTree dir_;
    std::string socket_;
    pid_t server_ = -1;
    std::string failure_;
    int recordings_ = 0;
    std::optional<std::string> driver_; // SDL_AUDIODRIVER as it was before
};

} // namespace testsupport
