// Waiting for the system: every call that may wait on a file system (a slow disk, a server that
// went away and never answers, a drive without a medium) is made through WaitFor, so that the
// window stays drawn and closable meanwhile. Such a call runs on one long-lived worker thread
// while the waiter in use serves the window.
#pragma once

#include "CallAwaiter.h"
#include "Service.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <windows.h>

namespace platform::win32 {

// The thread that makes the calls handed off the window's thread, one at a time. It never takes
// the critical-error prompts of the system (insert a disk, a drive not ready): such a call fails
// instead. A call that never returns keeps only this thread, which ends with the process.
// Thread: the main thread only, and the worker itself.
class Worker final : public PendingCall {
public:
    // The process's one worker; it lives as long as the process.
    static Worker& Instance();

    // Starts the thread once; false when the system gives none.
    bool Start();
    // Hands work to the thread: run(context) is called there. One at a time.
    void Begin(void (*run)(void*), void* context);
    // Whether work handed over has not yet been taken back with Finish.
    bool HasCall() const { return hasCall_; }
    // Once the work has ended: the thread's last error after it, and the worker free again.
    DWORD Finish();

    bool Ended() override;
    bool AwaitEnd(std::chrono::milliseconds most) override;
    // A manual-reset event, signalled when the work has ended.
    std::intptr_t EndedSignal() const override { return reinterpret_cast<std::intptr_t>(ended_); }

private:
    Worker() = default;
    static DWORD WINAPI Main(void* self);

    HANDLE thread_ = nullptr;
    HANDLE asked_ = nullptr; // auto-reset: work was handed over
    HANDLE ended_ = nullptr; // manual-reset: the work has ended
    void (*run_)(void*) = nullptr;
    void* context_ = nullptr;
    volatile LONG done_ = 0; // set by the thread once the work has ended
    DWORD lastError_ = 0;
    bool hasCall_ = false;
};

// Runs call (a system function that may wait) and returns what it returned, with the system's
// last error as the call left it. On the worker, awaited by the awaiter in use, when the awaiter
// hands calls off; else right here, on the calling thread, with the critical-error prompts off
// for it too. A call the awaiter refuses (asked while another is awaited, whose worker is then
// busy) is not made: it returns refused, its failure, with the last error ERROR_BUSY.
template <typename Call> auto WaitFor(Call&& call, std::invoke_result_t<Call&> refused) {
    using Result = std::invoke_result_t<Call&>;
    CallAwaiter& awaiter = Service<CallAwaiter>::Get();
    Worker& worker = Worker::Instance();
    const CallRoute route = awaiter.Route();
    if (route == CallRoute::Refused || (route == CallRoute::HandedOff && worker.HasCall())) {
        SetLastError(ERROR_BUSY);
        return refused;
    }
    if (route == CallRoute::RightHere || !worker.Start()) {
        DWORD previous = 0;
        const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous) != FALSE;
        Result result = call();
        const DWORD error = GetLastError();
        if (quiet) SetThreadErrorMode(previous, nullptr);
        SetLastError(error);
        return result;
    }
    // What the call raises (no memory for what it collects) is raised again here.
    struct Work {
        Call& call;
        std::optional<Result> result;
        std::exception_ptr raised;
    } work{call, std::nullopt, nullptr};
    worker.Begin(
        [](void* context) {
            auto& w = *static_cast<Work*>(context);
            try {
                w.result.emplace(w.call());
            } catch (...) {
                w.raised = std::current_exception();
            }
        },
        &work);
    awaiter.Await(worker);
    const DWORD error = worker.Finish();
    if (work.raised) std::rethrow_exception(work.raised);
    SetLastError(error);
    return std::move(*work.result);
}

} // namespace platform::win32
