#include "Waiting.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <windows.h>

namespace {

using platform::CallAwaiter;
using platform::CallRoute;
using platform::PendingCall;
using platform::Service;

// An awaiter that routes calls as told, and runs what the test wants while it awaits.
class TestWaiter final : public CallAwaiter {
public:
    explicit TestWaiter(bool handsOff)
        : route(handsOff ? CallRoute::HandedOff : CallRoute::RightHere) {}
    CallRoute Route() override { return route; }
    void Await(PendingCall& call) override {
        ++awaited;
        if (meanwhile) meanwhile(call);
        while (!call.AwaitEnd(std::chrono::hours(1))) {
        }
    }
    std::function<void(PendingCall&)> meanwhile;
    int awaited = 0;
    CallRoute route;
};

// Every call here fails as the system call itself would, -1, unless it runs.
template <typename Call> auto WaitFor(Call&& call) {
    return platform::win32::WaitFor(call, -1);
}

struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
};

// Where a call runs, the last error it leaves and its critical-error mode come back to the
// caller as the call left them; the caller's own mode stays.
TEST(Win32Waiting, RunsOnTheWorkerOnlyWhenHandedOff) {
    for (const bool handsOff : {true, false}) {
        SCOPED_TRACE(handsOff ? "handed off" : "right here");
        TestWaiter waiter(handsOff);
        const Service<CallAwaiter>::Replace replace(waiter);
        ASSERT_TRUE(SetThreadErrorMode(0, nullptr));
        DWORD ranOn = 0, mode = 0;
        const int result = WaitFor([&] {
            ranOn = GetCurrentThreadId();
            mode = GetThreadErrorMode();
            SetLastError(ERROR_SHARING_VIOLATION);
            return 42;
        });
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(result, 42);
        EXPECT_EQ(ranOn != GetCurrentThreadId(), handsOff);
        EXPECT_EQ(waiter.awaited, handsOff ? 1 : 0);
        EXPECT_TRUE(mode & SEM_FAILCRITICALERRORS);
        EXPECT_EQ(GetThreadErrorMode(), 0u);
    }
}

// A call that waits in the system keeps only the worker: the caller goes on meanwhile, sees the
// call pending, and is woken by its signal once it ends.
TEST(Win32Waiting, TheCallerGoesOnWhileTheCallWaits) {
    TestWaiter waiter(true);
    const Service<CallAwaiter>::Replace replace(waiter);
    Event go;
    bool pendingBefore = false, signalledBefore = true;
    waiter.meanwhile = [&](PendingCall& call) {
        pendingBefore = !call.Ended() && !call.AwaitEnd(std::chrono::milliseconds(0));
        const auto signal = reinterpret_cast<HANDLE>(call.EndedSignal());
        signalledBefore = WaitForSingleObject(signal, 0) == WAIT_OBJECT_0;
        SetEvent(go.handle);
        EXPECT_EQ(WaitForSingleObject(signal, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(call.Ended());
    };
    EXPECT_EQ(WaitFor([&] { return static_cast<int>(WaitForSingleObject(go.handle, INFINITE)); }),
              static_cast<int>(WAIT_OBJECT_0));
    EXPECT_TRUE(pendingBefore);
    EXPECT_FALSE(signalledBefore);
}

// A call asked for while the worker is busy (the window is served meanwhile), or one the awaiter
// refuses, is not made, neither on the worker nor on the window's thread: it fails at once as
// busy. The worker is free again afterwards.
TEST(Win32Waiting, ACallWhileTheWorkerIsBusyOrRefusedFailsAsBusy) {
    TestWaiter waiter(true);
    const Service<CallAwaiter>::Replace replace(waiter);
    Event go;
    int nestedRuns = 0, nestedResult = 0;
    DWORD nestedError = 0;
    waiter.meanwhile = [&](PendingCall&) {
        if (nestedResult != 0) return;
        nestedResult = WaitFor([&] { return ++nestedRuns; });
        nestedError = GetLastError();
        SetEvent(go.handle);
    };
    WaitFor([&] { return static_cast<int>(WaitForSingleObject(go.handle, INFINITE)); });
    EXPECT_EQ(nestedRuns, 0);
    EXPECT_EQ(nestedResult, -1);
    EXPECT_EQ(nestedError, static_cast<DWORD>(ERROR_BUSY));
    DWORD laterOn = 0;
    WaitFor([&] { return static_cast<int>(laterOn = GetCurrentThreadId()); });
    EXPECT_NE(laterOn, GetCurrentThreadId());
    EXPECT_EQ(waiter.awaited, 2);

    waiter.route = CallRoute::Refused;
    int refusedRuns = 0;
    EXPECT_EQ(WaitFor([&] { return ++refusedRuns; }), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    EXPECT_EQ(refusedRuns, 0);
}

// What the call raises on the worker is raised to the caller.
TEST(Win32Waiting, RaisesWhatTheCallRaised) {
    TestWaiter waiter(true);
    const Service<CallAwaiter>::Replace replace(waiter);
    EXPECT_THROW(WaitFor([]() -> int { throw std::runtime_error("no memory"); }),
                 std::runtime_error);
    EXPECT_EQ(WaitFor([] { return 7; }), 7);
}

} // namespace
