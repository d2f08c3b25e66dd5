#include "HandlerQueue.h"

#include "Forms.h"
#include "SysUtils.h"

#include <algorithm>
#include <new>

HandlerQueue::HandlerQueue(TApplicationHost& host, std::function<void(const std::string&)> report)
    : host_(host), report_(std::move(report)) {}

HandlerQueue::~HandlerQueue() {
    *self_ = nullptr;
}

void HandlerQueue::Dispatch(const std::function<void()>& handler) noexcept {
    switch (state_) {
    case State::Running:
    case State::Serving:
    case State::Reporting:
    case State::ReplayDue:
        Queue(handler, false);
        return;
    case State::Draining:
        // Raised by held input as it is replayed: it runs as that input is handled.
        RunHandler(handler);
        return;
    case State::Idle:
        break;
    }
    RunHandler(handler);
    DrainSoon();
}

void HandlerQueue::DrainSoon() noexcept {
    if (queued_.empty()) return;
    // The handler may have run within the delivery of an input (a button's click) that the
    // window system has not finished yet: with a window, what was queued runs from the event
    // loop, once that delivery is over, and input that comes until then is held behind it.
    if (host_.ServesWindow()) {
        try {
            state_ = State::ReplayDue;
            host_.Post([self = std::weak_ptr<HandlerQueue*>(self_)] {
                if (const auto queue = self.lock(); queue && *queue) (*queue)->Drain();
            });
            return;
        } catch (...) {
            // No memory to post it: it runs here.
        }
    }
    Drain();
}

void HandlerQueue::Drain() noexcept {
    state_ = State::Draining;
    while (!queued_.empty()) {
        const Queued next = std::move(queued_.front());
        queued_.pop_front();
        if (next.Input)
            RunGuarded(next.Run);
        else
            RunHandler(next.Run);
    }
    state_ = State::Idle;
}

void HandlerQueue::Hold(const std::function<void()>& input) noexcept {
    Queue(input, true);
}

void HandlerQueue::Queue(const std::function<void()>& run, bool input) noexcept {
    try {
        queued_.push_back({run, input});
    } catch (...) {
        // No memory to keep the event for later: it is lost, as a full input queue loses it.
    }
}

void HandlerQueue::RunHandler(const std::function<void()>& handler) noexcept {
    const State before = state_;
    state_ = State::Running;
    waits_ = {};
    RunGuarded(handler);
    EndBusy();
    state_ = before;
}

void HandlerQueue::EndBusy() {
    if (!waits_.Served) return;
    waits_.Served = false;
    host_.EndBusy();
}

platform::CallRoute HandlerQueue::Route() {
    using platform::CallRoute;
    if (std::this_thread::get_id() != thread_ || !host_.ServesWindow()) return CallRoute::RightHere;
    switch (state_) {
    case State::Running:
        return CallRoute::HandedOff;
    case State::Serving:
        // Asked by what runs while the window is served: the worker has the handler's call, and
        // the window's thread must not wait.
        return CallRoute::Refused;
    case State::Idle:
    case State::Draining:
    case State::Reporting:
    case State::ReplayDue:
        break;
    }
    return CallRoute::RightHere;
}

void HandlerQueue::Await(platform::PendingCall& call) {
    const auto start = input::Clock::now();
    const auto quick = servedOnce_ ? input::QuickCalls : input::FirstServeAfter;
    const auto allowance = quick - waits_.SinceServed;
    if (allowance > allowance.zero() &&
        call.AwaitEnd(std::chrono::ceil<std::chrono::milliseconds>(allowance))) {
        const auto spent = input::Clock::now() - start;
        waits_.Total += spent;
        waits_.SinceServed += spent;
        return;
    }
    state_ = State::Serving;
    waits_.Served = true;
    servedOnce_ = true;
    const auto busyAt =
        start + std::max<input::Clock::duration>(input::BusyAfter - waits_.Total, {});
    const bool open = host_.ServeWhile(call, busyAt);
    state_ = State::Running;
    waits_.Total += input::Clock::now() - start;
    waits_.SinceServed = {};
    if (open) return;
    // Closed while the call may wait for ever. The rest of the normal shut-down is left out on
    // purpose: the controls, the handler's state and the wave player hold what the call still
    // uses (the path it resolves, the memory it reads into), so none of it is destroyed.
    host_.HideWindows();
    platform::EndProcessNow();
}

void HandlerQueue::Report(const std::string& message) {
    EndBusy();
    const State before = state_;
    // The box may be closed by an error too.
    struct Restore {
        State& state;
        State before;
        ~Restore() { state = before; }
    } restore{state_, before};
    state_ = State::Reporting;
    report_(message);
    // Shown outside any handler: what came meanwhile runs next.
    if (before == State::Idle) {
        state_ = State::Idle;
        DrainSoon();
        restore.before = state_;
    }
}

void HandlerQueue::RunGuarded(const std::function<void()>& run) noexcept {
    try {
        try {
            run();
        } catch (const Exception& e) {
            Report(e.Message());
        } catch (const std::bad_alloc&) {
            Report("Out of memory");
        } catch (const std::exception& e) {
            Report(e.what());
        } catch (...) {
            Report("Unexpected error");
        }
    } catch (...) {
        // The report itself failed (no memory for the box): nothing more can be shown.
    }
}
