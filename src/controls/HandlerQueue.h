// The application's one queue of handlers, and the waiting on the system it awaits: it keeps to
// the contract of InputContract.h, for both drawing layers.
#pragma once

#include "CallAwaiter.h"
#include "InputContract.h"
#include "Service.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class TApplicationHost;

class HandlerQueue final : private platform::CallAwaiter {
public:
    enum class State {
        Idle,      // no handler runs: an event runs at once
        Draining,  // between the handlers of what was queued, which runs in order now
        Running,   // a handler runs; the calls it makes are awaited by this queue
        Serving,   // the handler awaits a call while the window is served: user input is held
        Reporting, // the handler's error box is shown
        ReplayDue, // the handler has ended; what was queued runs from the event loop next, and
                   // input that comes until then is held behind it
    };

    // report shows an error's message in the box; it returns when the box is closed.
    HandlerQueue(TApplicationHost& host, std::function<void(const std::string&)> report);
    ~HandlerQueue() override;
    HandlerQueue(const HandlerQueue&) = delete;
    HandlerQueue& operator=(const HandlerQueue&) = delete;

    State Now() const { return state_; }
    // Whether user input that the window system brings now is to be held (Hold), not handled.
    bool HoldsInput() const { return state_ == State::Serving || state_ == State::ReplayDue; }

    // Runs one event's handler, or queues it while another runs (or is served, or reports), to
    // run once that one has ended, in the order they came. Any error it raises is reported and
    // ends only it.
    void Dispatch(const std::function<void()>& handler) noexcept;
    // User input that the window system brought while HoldsInput: replayed from the event loop
    // once the handler has ended, in order with every other event queued, as if it came then.
    // Its replay runs the handlers it raises at once.
    void Hold(const std::function<void()>& input) noexcept;
    // Reports an error in a box, the busy cursor ended first.
    void Report(const std::string& message);

private:
    struct Queued {
        std::function<void()> Run;
        bool Input; // held input, whose replay runs the handlers it raises at once
    };
    // What the running handler has waited in calls.
    struct Waits {
        input::Clock::duration Total{};
        input::Clock::duration SinceServed{};
        bool Served = false; // the window was served: the busy cursor may show
    };

    platform::CallRoute Route() override;
    void Await(platform::PendingCall& call) override;
    void Queue(const std::function<void()>& run, bool input) noexcept;
    // Runs what was queued, in order, until nothing is left: from the event loop where there is
    // a window, else at once.
    void DrainSoon() noexcept;
    void Drain() noexcept;
    void RunHandler(const std::function<void()>& handler) noexcept;
    void RunGuarded(const std::function<void()>& run) noexcept;
    void EndBusy();

    TApplicationHost& host_;
    std::function<void(const std::string&)> report_;
    const std::thread::id thread_ = std::this_thread::get_id();
    State state_ = State::Idle;
    Waits waits_;
    bool servedOnce_ = false; // the window was served since it was shown
    std::deque<Queued> queued_;
    platform::Service<platform::CallAwaiter>::Replace awaitsCalls_{*this};
    // What a posted drain finds this queue by; null once the queue is gone.
    std::shared_ptr<HandlerQueue*> self_ = std::make_shared<HandlerQueue*>(this);
};
