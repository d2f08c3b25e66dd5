// Waiting with a window: a system call that may wait on a file system (a slow disk, a server that
// went away) is handed off the window's thread, and whoever runs the window awaits its end while
// the window stays drawn and closable. The platform makes the call; the application object awaits
// it.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// A call handed to a worker off the window's thread, as whoever awaits it sees it.
// Thread: the thread that handed the call over.
class PendingCall {
public:
    virtual ~PendingCall() = default;
    // Whether the call has ended. Once it has not, EndedSignal is cleared of any late signal, so
    // that a loop watching it wakes when the call ends.
    virtual bool Ended() = 0;
    // Waits at most this long for the end; whether the call has ended.
    virtual bool AwaitEnd(std::chrono::milliseconds most) = 0;
    // What a window system's loop watches for the end: a descriptor that turns readable (POSIX),
    // or an event handle that is signalled (Windows). It may also wake without an end: Ended()
    // tells.
    virtual std::intptr_t EndedSignal() const = 0;
};

// How a call asked for now is made.
enum class CallRoute {
    RightHere, // on the calling thread, which waits there
    HandedOff, // by a worker, while the awaiter in use awaits it
    Refused,   // not at all: it fails at once as busy (EBUSY, ERROR_BUSY)
};

// Who awaits calls handed off the window's thread. By default nobody: every call is made right
// where it is asked for, and waits there.
// Thread: the main thread only.
class CallAwaiter {
public:
    static CallAwaiter& Default();
    virtual ~CallAwaiter() = default;

    // How a call asked for now is to be made.
    virtual CallRoute Route() = 0;
    // Returns once the call handed off has ended.
    virtual void Await(PendingCall& call) = 0;
};

namespace detail {
class NoWaiter final : public CallAwaiter {
public:
    CallRoute Route() override { return CallRoute::RightHere; }
    void Await(PendingCall& call) override {
        while (!call.AwaitEnd(std::chrono::hours(1))) {
        }
    }
};
} // namespace detail

inline CallAwaiter& CallAwaiter::Default() {
    static detail::NoWaiter none;
    return none;
}

// Ends the process at once with status 0 while a call may still wait in the system, without
// the normal shut-down and without a call that could wait itself: the connections to peers are
// closed first, so that they see the program go now.
// Thread: any.
[[noreturn]] void EndProcessNow();

} // namespace platform
