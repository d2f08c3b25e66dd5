// Waiting for the system: a call that may take long (a file system that is slow or does not
// answer at all) runs through here, so that a window can stay drawn and closable meanwhile.
#pragma once

#include "Service.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

class Waiting {
public:
    // Runs the call right where it is asked for (no window to keep alive).
    static Waiting& Default();
    virtual ~Waiting() = default;

    // Runs call and returns once it has ended, raising what it raised.
    virtual void Run(const std::function<void()>& call) = 0;
};

// Runs call through the waiting in use and gives its result.
template <typename Call> auto Waited(Call&& call) {
    using Result = std::invoke_result_t<Call&>;
    Waiting& waiting = Service<Waiting>::Get();
    if constexpr (std::is_void_v<Result>) {
        waiting.Run(call);
    } else {
        std::optional<Result> result;
        waiting.Run([&] { result.emplace(call()); });
        return std::move(*result);
    }
}

// A call run on a thread of its own while its caller does something else. The thread is never
// joined: a call that never ends (a read from a server that went away) is left behind, and the
// process may end while it hangs. The object waits for the call to end before it goes, since the
// call may use what the caller holds.
class BackgroundCall {
public:
    // Starts call; ended, if given, runs on the call's thread once the call has ended, before
    // Ended() turns true.
    explicit BackgroundCall(std::function<void()> call, std::function<void()> ended = {});
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    bool Ended() const;
    // True once the call has ended, false when timeout passed first.
    bool WaitFor(std::chrono::milliseconds timeout);
    // After the call ended: raises what it raised.
    void Result();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
