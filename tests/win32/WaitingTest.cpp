#include "Waiting.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <windows.h>

namespace {

using platform::PendingCall;
using platform::Service;
using platform::Waiter;
using platform::win32::WaitFor;

// A waiter that hands calls off or not, as told, and runs what the test wants while it awaits.
class TestWaiter final : public Waiter {
public:
    explicit TestWaiter(bool handsOff) : handsOff_(handsOff) {}
    bool HandsOff() override { return handsOff_; }
    void Await(PendingCall& call) override {
        ++awaited;
        if (meanwhile) meanwhile(call);
        while (!call.AwaitEnd(std::chrono::hours(1))) {
        }
    }
    std::function<void(PendingCall&)> meanwhile;
    int awaited = 0;

private:
    bool handsOff_;
};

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
        const Service<Waiter>::Replace replace(waiter);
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
    const Service<Waiter>::Replace replace(waiter);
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
    EXPECT_EQ(WaitFor([&] { return WaitForSingleObject(go.handle, INFINITE); }), WAIT_OBJECT_0);
    EXPECT_TRUE(pendingBefore);
    EXPECT_FALSE(signalledBefore);
}

// A call asked for while the worker is busy (the window is served meanwhile) runs right here;
// the worker is free again afterwards.
TEST(Win32Waiting, ACallWhileTheWorkerIsBusyRunsRightHere) {
    TestWaiter waiter(true);
    const Service<Waiter>::Replace replace(waiter);
    Event go;
    DWORD nestedOn = 0;
    waiter.meanwhile = [&](PendingCall&) {
        if (nestedOn) return;
        WaitFor([&] { return nestedOn = GetCurrentThreadId(); });
        SetEvent(go.handle);
    };
    WaitFor([&] { return WaitForSingleObject(go.handle, INFINITE); });
    EXPECT_EQ(nestedOn, GetCurrentThreadId());
    DWORD laterOn = 0;
    WaitFor([&] { return laterOn = GetCurrentThreadId(); });
    EXPECT_NE(laterOn, GetCurrentThreadId());
    EXPECT_EQ(waiter.awaited, 2);
}

// What the call raises on the worker is raised to the caller.
TEST(Win32Waiting, RaisesWhatTheCallRaised) {
    TestWaiter waiter(true);
    const Service<Waiter>::Replace replace(waiter);
    EXPECT_THROW(WaitFor([]() -> int { throw std::runtime_error("no memory"); }),
                 std::runtime_error);
    EXPECT_EQ(WaitFor([] { return 7; }), 7);
}

} // namespace
