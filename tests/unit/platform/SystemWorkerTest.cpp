#include "Forms.h"
#include "TempTree.h"
#include "Waiting.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

platform::posix::SystemCall Call(long number, long a = 0, long b = 0, long c = 0) {
    platform::posix::SystemCall call;
    call.Number = number;
    call.Arguments[0] = a;
    call.Arguments[1] = b;
    call.Arguments[2] = c;
    return call;
}

bool EndsWithin(platform::posix::SystemWorker& worker, int milliseconds) {
    return worker.AwaitEnd(std::chrono::milliseconds(milliseconds));
}

// The worker makes the calls it is given while the caller goes on: a read that waits keeps only
// the worker; it shares the process's memory, open files and current directory.
TEST(SystemWorker, MakesCallsThatWaitWhileTheCallerGoesOnSharingFilesMemoryAndDirectory) {
    platform::posix::SystemWorker worker;
    ASSERT_TRUE(worker.Start());
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    char got[4] = {};
    worker.Begin(Call(SYS_read, pipe[0], platform::posix::Arg(got), sizeof got));
    EXPECT_FALSE(EndsWithin(worker, 50));
    ASSERT_EQ(::write(pipe[1], "abc", 3), 3);
    ASSERT_TRUE(EndsWithin(worker, 60000));
    EXPECT_EQ(worker.Result(), 3);
    EXPECT_STREQ(got, "abc");

    testsupport::TempTree tree;
    const std::string dir = tree.Dir("here");
    worker.Begin(Call(SYS_chdir, platform::posix::Arg(dir.c_str())));
    ASSERT_TRUE(EndsWithin(worker, 60000));
    EXPECT_EQ(worker.Result(), 0);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dir);

    worker.Begin(Call(SYS_openat, AT_FDCWD, platform::posix::Arg("missing"), O_RDONLY));
    ASSERT_TRUE(EndsWithin(worker, 60000));
    EXPECT_EQ(worker.Result(), -ENOENT);
    worker.Begin(Call(SYS_close, pipe[0]));
    ASSERT_TRUE(EndsWithin(worker, 60000));
    EXPECT_EQ(worker.Result(), 0);
    EXPECT_EQ(::fcntl(pipe[0], F_GETFD), -1) << "the descriptor was closed for the process";
    ::close(pipe[1]);
}

TEST(SystemCalls, MakesTheCallRightHereAndReportsErrorsLikeTheCLibrary) {
    errno = 0;
    EXPECT_EQ(platform::posix::WaitFor(SYS_close, -1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(platform::posix::WaitFor(SYS_getpid), ::getpid());
}

// Refuses this process a clone that shares its memory without being one of its threads, as an
// emulator that cannot make such a process does (qemu-user answers EINVAL).
void RefuseTheWorkersClone() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])), // the flags
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_VM, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("seccomp");
        std::_Exit(2);
    }
}

// A window that says when it was served.
struct ServedHost final : TApplicationHost {
    TScreenMetrics Screen() override { return {}; }
    void Run(TForm&, const std::function<void()>&) override {}
    void ShowErrorBox(const std::string&, const std::string&) override {}
    bool ServesWindow() const override { return true; }
    bool ServeWhile(platform::PendingCall& call, Clock::time_point busyAt) override {
        ++serves;
        if (meanwhile) meanwhile();
        return TApplicationHost::ServeWhile(call, busyAt);
    }
    int serves = 0;
    std::function<void()> meanwhile; // what runs while the window is served
};

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(1);
}

// The program's calls where the system refuses the worker: each made in place, with its result;
// nothing waits for a worker that will never answer. Ends the process: 0 when all held.
[[noreturn]] void CallWithoutAWorker() {
    RefuseTheWorkersClone();
    Require(!platform::posix::SystemWorker().Start(), "a worker was made");
    Require(!platform::posix::CallsAreHandedOff(), "calls are said to be handed off");
    ServedHost host;
    TApplication app(host, "/bin/Project1");
    int pipe[2];
    Require(::pipe(pipe) == 0, "no pipe");
    Require(::write(pipe[1], "x", 1) == 1, "no write");
    long slept = -1, read = -1;
    char byte = 0;
    app.Dispatch([&] {
        const timespec pause{0, 50'000'000}; // longer than a quick call
        slept = platform::posix::WaitFor(SYS_nanosleep, platform::posix::Arg(&pause), 0);
        read = platform::posix::WaitFor(SYS_read, pipe[0], platform::posix::Arg(&byte), 1);
    });
    Require(slept == 0 && read == 1 && byte == 'x', "a call went wrong");
    Require(host.serves == 0, "the window was served for a call made in place");
    std::_Exit(0);
}

// Where no worker can be made (an emulator, a sandbox), the program works on with every call made
// in place, unserved while a call waits.
TEST(SystemCalls, WhereNoWorkerCanBeMadeEveryCallIsMadeInPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CallWithoutAWorker(), ::testing::ExitedWithCode(0), "");
}

// A call asked while the window is served (by drawing, a timer, the bus), whose worker has the
// handler's call, is neither made on the window's thread nor queued behind that call: it fails at
// once as busy, and the handler's call ends as it would.
TEST(SystemCalls, ACallAskedWhileTheWindowIsServedFailsAsBusy) {
    if (!platform::posix::CallsAreHandedOff()) GTEST_SKIP() << "no worker here";
    ServedHost host;
    TApplication app(host, "/bin/Project1");
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    long nested = 0;
    int nestedError = 0;
    host.meanwhile = [&] {
        nested = platform::posix::WaitFor(SYS_getpid);
        nestedError = errno;
        ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    };
    long read = -1;
    char byte = 0;
    app.Dispatch([&] {
        read = platform::posix::WaitFor(SYS_read, pipe[0], platform::posix::Arg(&byte), 1);
    });
    EXPECT_EQ(host.serves, 1);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(nestedError, EBUSY);
    EXPECT_EQ(read, 1);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

} // namespace
