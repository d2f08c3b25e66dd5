#include "Waiting.h"

#include "Service.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <linux/futex.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// Off the window's thread while the awaiter in use awaits the call; right here when it does not,
// or when no worker can be had. A call the awaiter refuses (asked while another is awaited, whose
// worker is then busy) fails at once.
class HandingOff final : public SystemCalls {
public:
    long Make(const SystemCall& call) override {
        CallAwaiter& awaiter = Service<CallAwaiter>::Get();
        switch (awaiter.Route()) {
        case CallRoute::Refused:
            return -EBUSY;
        case CallRoute::RightHere:
            return RightHere(call);
        case CallRoute::HandedOff:
            break;
        }
        if (!HasWorker()) return RightHere(call);
        if (worker_.HasCall()) return -EBUSY;
        worker_.Begin(call);
        awaiter.Await(worker_);
        return worker_.Result();
    }

    bool HasWorker() {
        if (!noWorker_ && !worker_.Start()) noWorker_ = true;
        return !noWorker_;
    }

private:
    SystemWorker worker_;
    bool noWorker_ = false; // the system gave none
};

HandingOff& TheHandingOff() {
    static HandingOff instance;
    return instance;
}

} // namespace

bool CallsAreHandedOff() {
    return TheHandingOff().HasWorker();
}

long SystemCalls::RightHere(const SystemCall& call) {
    const long* a = call.Arguments;
    const long result = ::syscall(call.Number, a[0], a[1], a[2], a[3], a[4], a[5]);
    return result < 0 ? -errno : result;
}

SystemCalls& SystemCalls::Default() {
    return TheHandingOff();
}

long WaitFor(long number, long a, long b, long c, long d, long e, long f) {
    SystemCall call;
    call.Number = number;
    const long arguments[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i)
        call.Arguments[i] = arguments[i];
    const long result = Service<SystemCalls>::Get().Make(call);
    if (result < 0 && result > -4096) {
        errno = static_cast<int>(-result);
        return -1;
    }
    return result;
}

// --- the worker --------------------------------------------------------------------------------
//
// The worker runs on the caller's thread-local storage, which it must not touch: it calls no
// library function (no errno, no memory allocation, no locks), only the kernel directly.

namespace {

#if defined(__x86_64__)
#define P1_RAW_SYSCALLS 1
__attribute__((no_sanitize("address", "undefined"), no_stack_protector)) inline long
Raw(long n, long a, long b, long c, long d, long e, long f) {
    long result;
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    register long r9 __asm__("r9") = f;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    return result;
}
#elif defined(__aarch64__)
#define P1_RAW_SYSCALLS 1
__attribute__((no_sanitize("address", "undefined"), no_stack_protector)) inline long
Raw(long n, long a, long b, long c, long d, long e, long f) {
    register long x8 __asm__("x8") = n;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    register long x4 __asm__("x4") = e;
    register long x5 __asm__("x5") = f;
    __asm__ volatile("svc 0"
                     : "+r"(x0)
                     : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4), "r"(x5)
                     : "memory");
    return x0;
}
#endif

enum State : int { Idle, Asked, Done, Quit };
constexpr std::size_t StackSize = 64 * 1024;

} // namespace

struct SystemWorker::Shared {
    std::atomic<int> state{Idle};
    SystemCall call;
    long result = 0;
    int ended = -1;
    long parent = 0; // the process that made the worker
};

#ifdef P1_RAW_SYSCALLS
namespace {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

__attribute__((no_sanitize("address", "undefined"), no_stack_protector)) int
WorkerMain(void* argument) {
    auto* shared = static_cast<SystemWorker::Shared*>(argument);
    auto* state = reinterpret_cast<int*>(&shared->state);
    // Ends once the process that made it has ended, or is told to, but never while a call waits:
    // it shares that process's open files, and whoever holds them last closes them, which waits
    // on a file system that hangs. So a call that never ends keeps only the worker, and with it
    // the files, and the program still ends at once.
    for (;;) {
        for (int seen; (seen = __atomic_load_n(state, __ATOMIC_ACQUIRE)) != Asked;) {
            if (seen == Quit || Raw(SYS_getppid, 0, 0, 0, 0, 0, 0) != shared->parent)
                Raw(SYS_exit, 0, 0, 0, 0, 0, 0);
            timespec second{1, 0};
            Raw(SYS_futex, reinterpret_cast<long>(state), FUTEX_WAIT, seen,
                reinterpret_cast<long>(&second), 0, 0);
        }
        const long* a = shared->call.Arguments;
        shared->result = Raw(shared->call.Number, a[0], a[1], a[2], a[3], a[4], a[5]);
        __atomic_store_n(state, int{Done}, __ATOMIC_RELEASE);
        const unsigned long long one = 1;
        Raw(SYS_write, shared->ended, reinterpret_cast<long>(&one), sizeof one, 0, 0, 0);
    }
}

} // namespace
#endif

bool SystemWorker::Start() {
#ifdef P1_RAW_SYSCALLS
    if (Started()) return true;
    const int ended = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (ended < 0) return false;
    void* memory = ::mmap(nullptr, StackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) {
        ::close(ended);
        return false;
    }
    // The shared state lies at the bottom of the worker's stack; the stack grows down to it.
    auto* shared = new (memory) Shared;
    shared->ended = ended;
    shared->parent = ::getpid();
    // The worker takes no signal: all are blocked while it is made, so it starts with them blocked.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const int pid = ::clone(WorkerMain, static_cast<char*>(memory) + StackSize,
                            CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM, shared);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        shared->~Shared();
        ::munmap(memory, StackSize);
        ::close(ended);
        return false;
    }
    shared_ = shared;
    stack_ = memory;
    ended_ = ended;
    return true;
#else
    return false;
#endif
}

SystemWorker::~SystemWorker() {
    if (!shared_) return;
    // Told to end once the call it makes has ended. Its stack and the descriptor it signals the
    // end on stay, as it may still use them.
    shared_->state.store(Quit, std::memory_order_release);
    ::syscall(SYS_futex, reinterpret_cast<int*>(&shared_->state), FUTEX_WAKE, 1, nullptr, nullptr,
              0);
}

void SystemWorker::Begin(const SystemCall& call) {
    Drain();
    shared_->call = call;
    shared_->state.store(Asked, std::memory_order_release);
    ::syscall(SYS_futex, reinterpret_cast<int*>(&shared_->state), FUTEX_WAKE, 1, nullptr, nullptr,
              0);
}

bool SystemWorker::HasCall() const {
    return shared_ && shared_->state.load(std::memory_order_acquire) != Idle;
}

bool SystemWorker::Ended() {
    if (shared_->state.load(std::memory_order_acquire) == Done) return true;
    // A late signal of the call before is cleared; an end that came meanwhile is seen.
    Drain();
    return shared_->state.load(std::memory_order_acquire) == Done;
}

bool SystemWorker::AwaitEnd(std::chrono::milliseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    pollfd ended{ended_, POLLIN, 0};
    while (!Ended()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        ::poll(&ended, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
    }
    return true;
}

void SystemWorker::Drain() {
    unsigned long long count;
    while (::read(ended_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

long SystemWorker::Result() {
    Drain();
    const long result = shared_->result;
    shared_->state.store(Idle, std::memory_order_release);
    return result;
}

} // namespace platform::posix
