#include "Forms.h"
#include "SysUtils.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::CallAwaiter;
using platform::CallRoute;
using platform::Service;
using State = HandlerQueue::State;

// A call that ends once the test says so; whoever awaits it past the allowance serves the window.
struct TestCall final : platform::PendingCall {
    bool ended = false;
    std::vector<long long>* waited = nullptr; // notes how long each await would wait, in ms
    bool Ended() override { return ended; }
    bool AwaitEnd(std::chrono::milliseconds most) override {
        if (waited) waited->push_back(most.count());
        return ended;
    }
    std::intptr_t EndedSignal() const override { return -1; }
};

// A window system that serves its window by running what the test brings meanwhile, and keeps a
// log of the busy cursor and the boxes.
struct ServingHost final : TApplicationHost {
    std::vector<std::string> log;
    std::function<void(TestCall&)> meanwhile;
    std::function<void()> whileBox;
    bool busy = false;
    TScreenMetrics Screen() override { return {}; }
    void Run(TForm&, const std::function<void()>&) override {}
    void ShowErrorBox(const std::string&, const std::string& text) override {
        log.push_back("box " + text + (busy ? " (busy)" : ""));
        if (whileBox) whileBox();
    }
    bool ServesWindow() const override { return true; }
    bool ServeWhile(platform::PendingCall& call, Clock::time_point) override {
        busy = true; // as soon as the window is served: the box must not show with it
        auto& test = static_cast<TestCall&>(call);
        if (meanwhile) meanwhile(test);
        test.ended = true;
        return true;
    }
    void EndBusy() override {
        if (busy) log.push_back("busy ends");
        busy = false;
    }
    std::vector<std::function<void()>> posted;
    void Post(std::function<void()> call) override { posted.push_back(std::move(call)); }
    // Runs the loop until nothing more is posted.
    void RunPosted() {
        while (!posted.empty())
            for (const auto& call : std::exchange(posted, {}))
                call();
    }
};

// A handler's call that waits: the window is served meanwhile.
void Wait() {
    TestCall call;
    Service<CallAwaiter>::Get().Await(call);
}

struct Queue {
    ServingHost host;
    HandlerQueue queue{host,
                       [this](const std::string& message) { host.ShowErrorBox("", message); }};
    std::vector<std::string> log;
    // Logs what happens with the queue's state then.
    void Log(const std::string& what) {
        static const char* const states[] = {"idle",    "draining",  "running",
                                             "serving", "reporting", "replay due"};
        log.push_back(what + " (" + states[static_cast<int>(queue.Now())] + ")");
    }
};

// While a handler waits, input is held and other events queue; once it has ended they run from the
// loop in the order they came, and what a held input's replay raises runs at once, as that input
// is handled. Until then input is still held, behind them.
TEST(HandlerQueue, HeldInputAndQueuedEventsRunAfterTheHandlerInTheOrderTheyCame) {
    Queue q;
    q.host.meanwhile = [&](TestCall&) {
        q.Log("served");
        q.queue.Hold([&] {
            q.Log("key replayed");
            q.queue.Dispatch([&] { q.Log("its handler"); });
        });
        q.queue.Dispatch([&] { q.Log("media command"); });
        q.queue.Hold([&] { q.Log("click replayed"); });
    };
    q.queue.Dispatch([&] {
        q.Log("handler begins");
        Wait();
        q.Log("handler ends");
    });
    q.Log("after");
    EXPECT_TRUE(q.queue.HoldsInput());
    q.queue.Hold([&] { q.Log("key after the wait"); });
    q.host.RunPosted();
    q.Log("loop ran");
    EXPECT_EQ(q.log, (std::vector<std::string>{
                         "handler begins (running)", "served (serving)", "handler ends (running)",
                         "after (replay due)", "key replayed (draining)", "its handler (running)",
                         "media command (running)", "click replayed (draining)",
                         "key after the wait (draining)", "loop ran (idle)"}));
    EXPECT_FALSE(q.queue.HoldsInput());
    EXPECT_EQ(q.host.log, (std::vector<std::string>{"busy ends"}));
}

// The busy cursor ends before an error box shows; events that come while a box is shown run
// once it is closed and its handler has ended, also for a box shown outside any handler.
TEST(HandlerQueue, TheBusyCursorEndsBeforeABoxAndEventsDuringABoxRunAfterIt) {
    Queue q;
    q.queue.Dispatch([] {
        Wait();
        throw EReadError(SReadError);
    });
    q.queue.Dispatch([] { throw EReadError(SReadError); });
    EXPECT_EQ(q.host.log, (std::vector<std::string>{"busy ends", "box Stream read error",
                                                    "box Stream read error"}));

    q.host.whileBox = [&] {
        q.Log("box shown");
        q.queue.Dispatch([&] { q.Log("event during the box"); });
    };
    q.queue.Dispatch([&] {
        q.queue.Report("in a handler");
        q.Log("handler goes on");
    });
    q.host.RunPosted();
    q.queue.Report("outside");
    q.host.RunPosted();
    EXPECT_EQ(q.log,
              (std::vector<std::string>{"box shown (reporting)", "handler goes on (running)",
                                        "event during the box (running)", "box shown (reporting)",
                                        "event during the box (running)"}));
    EXPECT_EQ(q.queue.Now(), State::Idle);
}

// Calls are handed off only while a handler runs on the window's thread; one asked while the
// window is served (by drawing, a timer, the bus) is refused, so that the window's thread never
// waits; any other is made where it is asked.
TEST(HandlerQueue, CallsAreHandedOffOnlyByARunningHandlerAndRefusedWhileServed) {
    Queue q;
    CallAwaiter& awaiter = Service<CallAwaiter>::Get();
    std::vector<std::string> routes;
    auto note = [&](const std::string& when, CallRoute route) {
        static const char* const names[] = {"right here", "handed off", "refused"};
        routes.push_back(when + ": " + names[static_cast<int>(route)]);
    };
    note("idle", awaiter.Route());
    q.host.meanwhile = [&](TestCall&) { note("served", awaiter.Route()); };
    q.host.whileBox = [&] { note("box shown", awaiter.Route()); };
    q.queue.Dispatch([&] {
        note("running", awaiter.Route());
        CallRoute elsewhere{};
        std::thread([&] { elsewhere = awaiter.Route(); }).join();
        note("running, another thread", elsewhere);
        Wait();
        q.queue.Report("box");
    });
    EXPECT_EQ(routes, (std::vector<std::string>{"idle: right here", "running: handed off",
                                                "running, another thread: right here",
                                                "served: refused", "box shown: right here"}));
}

// A call is waited for a moment before the window is served: until the window is first served
// (the start, just after it is shown) a shorter one, so that it is drawn early.
TEST(HandlerQueue, TheWindowIsServedSoonerUntilItWasFirstServed) {
    Queue q;
    std::vector<long long> waited;
    const auto wait = [&] {
        TestCall call;
        call.waited = &waited;
        Service<CallAwaiter>::Get().Await(call);
    };
    q.queue.Dispatch(wait);
    q.queue.Dispatch(wait);
    EXPECT_EQ(waited,
              (std::vector<long long>{input::FirstServeAfter.count(), input::QuickCalls.count()}));
}

} // namespace
