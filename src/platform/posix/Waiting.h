// Waiting for the system: every system call that may block on a file system (one that is slow,
// or a server that went away and never answers) is made through here, so that a window can stay
// drawn and closable while it waits.
#pragma once

#include "CallAwaiter.h"

namespace platform::posix {

// One system call: its number and arguments.
struct SystemCall {
    long Number = 0;
    long Arguments[6] = {};
};

// Thread: the main thread only (a window's waiting runs its event loop meanwhile).
class SystemCalls {
public:
    // Hands the call to a worker when the awaiter in use awaits it (a window is to be served
    // meanwhile), else makes it right here, on the calling thread, or fails it at once as busy
    // where the awaiter refuses it.
    static SystemCalls& Default();
    // Makes the call right here.
    static long RightHere(const SystemCall& call);
    virtual ~SystemCalls() = default;

    // Makes the call and returns once it has ended: what the kernel returned, a negative error
    // number on failure.
    virtual long Make(const SystemCall& call) = 0;
};

// Whether the default waiting can hand calls to a worker here. Where the system gives none
// (another architecture, an emulator or a sandbox that refuses the worker's clone), every call is
// made in place: the program works, but a window is not served while a call waits.
bool CallsAreHandedOff();

// A system call through the waiting in use, as the C library's wrappers report it: the result,
// or -1 with errno set.
long WaitFor(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0);

// A pointer as a system call's argument.
inline long Arg(const void* pointer) {
    return reinterpret_cast<long>(pointer);
}

// Makes system calls on a process of its own that shares this one's memory, open files and
// current directory but not its exit: a call that never ends keeps only that process, and this
// one can still end at once. The worker makes nothing but the system calls it is given.
// Thread: the thread that started it, and only that one.
class SystemWorker final : public PendingCall {
public:
    SystemWorker() = default;
    // The worker ends once the call it makes has ended.
    ~SystemWorker() override;
    SystemWorker(const SystemWorker&) = delete;
    SystemWorker& operator=(const SystemWorker&) = delete;
    // False when the worker cannot be had (another architecture, no memory, no process).
    bool Start();
    bool Started() const { return stack_ != nullptr; }
    // Hands the call to the worker; one at a time.
    void Begin(const SystemCall& call);
    // Whether a call handed over has not yet been taken back with Result().
    bool HasCall() const;
    // The call's result, once it has ended.
    long Result();

    bool Ended() override;
    bool AwaitEnd(std::chrono::milliseconds most) override;
    // The descriptor turns readable when a call has ended.
    std::intptr_t EndedSignal() const override { return ended_; }

    struct Shared;

private:
    void Drain();

    Shared* shared_ = nullptr;
    void* stack_ = nullptr;
    int ended_ = -1;
};

} // namespace platform::posix
