#include "TempTree.h"
#include "Waiting.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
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

TEST(Waiting, MakesTheCallRightHereAndReportsErrorsLikeTheCLibrary) {
    errno = 0;
    EXPECT_EQ(platform::posix::WaitFor(SYS_close, -1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(platform::posix::WaitFor(SYS_getpid), ::getpid());
}

} // namespace
