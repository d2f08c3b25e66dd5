/*
 * Runs one call at a time on a long-lived thread while the caller waits for its end. Start must
 * succeed before Begin, and Finish belongs after Ended or AwaitEnd has returned true. The call and
 * its last error pass through plain members, ordered by the events and done_.
 */
#include "Waiting.h"

#include <algorithm>

namespace platform::win32 {

Worker& Worker::Instance() {
    static Worker worker;
    return worker;
}

bool Worker::Start() {
    if (thread_) return true;
    // Events made by an earlier failed Start are kept and used again.
    if (!asked_) asked_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!ended_) ended_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!asked_ || !ended_) return false;
    // A small stack: the calls it makes need little.
    thread_ =
        CreateThread(nullptr, 256 * 1024, Main, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return thread_ != nullptr;
}

DWORD WINAPI Worker::Main(void* self) {
    auto& worker = *static_cast<Worker*>(self);
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, nullptr);
    for (;;) {
        WaitForSingleObject(worker.asked_, INFINITE);
        worker.run_(worker.context_);
        worker.lastError_ = GetLastError();
        // Set before the signal, so a waiter woken by ended_ finds done_ already 1.
        InterlockedExchange(&worker.done_, 1);
        SetEvent(worker.ended_);
    }
}

void Worker::Begin(void (*run)(void*), void* context) {
    ResetEvent(ended_);
    run_ = run;
    context_ = context;
    hasCall_ = true;
    // Cleared before asked_ is signalled; afterwards it could wipe out the end of a quick call.
    InterlockedExchange(&done_, 0);
    SetEvent(asked_);
}

DWORD Worker::Finish() {
    hasCall_ = false;
    return lastError_;
}

bool Worker::Ended() {
    if (InterlockedCompareExchange(&done_, 0, 0) != 0) return true;
    // A late signal is cleared; an end that came meanwhile is seen, and signals again after.
    ResetEvent(ended_);
    return InterlockedCompareExchange(&done_, 0, 0) != 0;
}

bool Worker::AwaitEnd(std::chrono::milliseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (!Ended()) {
        // Rounded up: 0.4 ms left waits 1 ms instead of counting as expired.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The cap keeps the wait below INFINITE; the loop waits again for any remainder.
        WaitForSingleObject(ended_, static_cast<DWORD>(std::min<long long>(left.count(), 1 << 30)));
    }
    return true;
}

} // namespace platform::win32
