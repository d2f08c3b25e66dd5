/*
 * Provides the default Waiting, which makes a call on the spot, and BackgroundCall, which runs one
 * on a detached thread. Caller and thread meet in a shared State, whose mutex guards done.
 */
#include "Waiting.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

class RightHere final : public Waiting {
public:
    void Run(const std::function<void()>& call) override { call(); }
};

} // namespace

Waiting& Waiting::Default() {
    static RightHere instance;
    return instance;
}

struct BackgroundCall::State {
    std::function<void()> call, ended;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::exception_ptr error;

    void Run() {
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        // Runs before done is set, so the destructor cannot return while ended still uses the
        // caller's objects.
        if (ended) ended();
        const std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
};

BackgroundCall::BackgroundCall(std::function<void()> call, std::function<void()> ended)
    : state_(std::make_shared<State>()) {
    state_->call = std::move(call);
    state_->ended = std::move(ended);
    try {
        // The thread holds its own reference: the object may go as soon as done is set, while Run
        // is still using the mutex.
        std::thread([state = state_] { state->Run(); }).detach();
    } catch (const std::system_error&) {
        state_->Run(); // no thread to be had: the call runs here
    }
}

BackgroundCall::~BackgroundCall() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->done; });
}

bool BackgroundCall::Ended() const {
    const std::lock_guard lock(state_->mutex);
    return state_->done;
}

bool BackgroundCall::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [this] { return state_->done; });
}

// Reads error without the lock, so Ended or WaitFor must have returned true first.
void BackgroundCall::Result() {
    if (state_->error) std::rethrow_exception(state_->error);
}

} // namespace platform
