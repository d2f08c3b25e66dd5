// The current directory as the system reports it on POSIX: the kernel's answer, and past the
// kernel's limit a walk up the parents to the root, each step through the waiting.
#include "CurrentDirectory.h"
#include "DeepFolder.h"
#include "LongPath.h"
#include "Service.h"
#include "TempTree.h"
#include "Waiting.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Cwd() {
    return platform::CurrentDirectory::Default().Get();
}

// Makes each call right here and keeps its number. With tooLong, the kernel's getcwd answers as
// for a path past its limit, so that any directory is walked up to the root.
struct CountingWait final : platform::posix::SystemCalls {
    long Make(const platform::posix::SystemCall& call) override {
        calls.insert(call.Number);
        if (tooLong && call.Number == SYS_getcwd) return -ENAMETOOLONG;
        return Default().Make(call);
    }
    std::set<long> calls;
    bool tooLong = false;
};

// What the walk asks: the kernel first, then opening, looking up and reading the parents.
const std::set<long> Walking = {SYS_getcwd,     SYS_openat, SYS_fstat, SYS_newfstatat,
                                SYS_getdents64, SYS_lseek,  SYS_close};

class CurrentDirectoryGet : public testing::Test {
protected:
    CountingWait wait;
    const platform::Service<platform::posix::SystemCalls>::Replace waiting{wait};
    testsupport::TempTree tree;
};

TEST_F(CurrentDirectoryGet, AFolderDeeperThanTheKernelTellsIsWalkedUpToTheRootEachStepWaiting) {
    const testsupport::DeepFolder deep(tree.Root());
    ASSERT_GT(deep.Path().size(), std::size_t{PATH_MAX});
    wait.calls.clear();
    EXPECT_EQ(Cwd(), deep.Path());
    EXPECT_EQ(wait.calls, Walking);
}

// Where the devices differ, the parent lists the directory mounted over, not the mounted root.
TEST_F(CurrentDirectoryGet, TheWalkCrossesMountPoints) {
    char made[] = "/dev/shm/p1-deep-XXXXXX";
    if (::mkdtemp(made) == nullptr) GTEST_SKIP() << "no folder of our own in /dev/shm";
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(made, nullptr), &std::free);
    struct stat top{};
    struct stat dev{};
    const bool mounted = real && ::stat(real.get(), &top) == 0 && ::stat("/dev", &dev) == 0 &&
                         top.st_dev != dev.st_dev;
    if (mounted) {
        const testsupport::DeepFolder deep(real.get());
        EXPECT_EQ(Cwd(), deep.Path());
    }
    tree.Enter();
    ::rmdir(made);
    if (!mounted) GTEST_SKIP() << "/dev/shm is no volume of its own here";
}

TEST_F(CurrentDirectoryGet, TheWalkTellsWhatTheKernelTellsOfAnyFolder) {
    wait.tooLong = true;
    for (const std::string& dir : {tree.Root(), tree.Dir("a/b"), std::string("/"),
                                   std::string("/proc/sys"), std::string("/dev/shm")}) {
        SCOPED_TRACE(dir);
        if (::chdir(dir.c_str()) != 0) continue;
        char kernel[PATH_MAX];
        ASSERT_NE(::getcwd(kernel, sizeof kernel), nullptr);
        EXPECT_EQ(Cwd(), kernel);
    }
}

TEST_F(CurrentDirectoryGet, ARemovedFolderIsThePathItHadWhereTheSystemStillTellsIt) {
    const std::string gone = tree.Dir("music/gone");
    tree.Enter("music/gone");
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_EQ(Cwd(), gone);

    // Past the kernel's limit it tells no path of a removed folder.
    testsupport::DeepFolder deep(tree.Root());
    const std::string last = deep.Name(deep.Levels() - 1);
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::chdir(last.c_str()), 0);
    ASSERT_EQ(::unlinkat(AT_FDCWD, ("../" + last).c_str(), AT_REMOVEDIR), 0);
    EXPECT_EQ(Cwd(), "");
    ASSERT_EQ(::mkdir(("../" + last).c_str(), 0755), 0); // for the chain's removal
}

// A directory outside the process's root has no path from it, however short or long.
TEST_F(CurrentDirectoryGet, OutsideTheProcesssRootNothingIsTold) {
    const std::string jail = tree.Dir("jail");
    const testsupport::DeepFolder deep(tree.Dir("outside"));
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chroot(jail.c_str()) != 0) ::_exit(77);
        int wrong = Cwd().empty() ? 0 : 1;
        for (int i = 0; i < deep.Levels(); ++i)
            if (::chdir("..") != 0) ::_exit(8);
        wrong |= Cwd().empty() ? 0 : 2;
        ::_exit(wrong);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this user cannot change the root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: deep, 2: shallow, 8: could not walk up";
}

// The walk ends at the longest path it tells, so that a file system that loops ends it too.
TEST_F(CurrentDirectoryGet, APathLongerThanAnyFolderAUserKeepsIsNotTold) {
    constexpr std::size_t NameLength = 255;
    const int levels = static_cast<int>(platform::posix::LongestPath / (NameLength + 1)) + 1;
    const testsupport::DeepFolder deep(tree.Root(), levels, NameLength);
    ASSERT_GT(deep.Path().size(), platform::posix::LongestPath);
    EXPECT_TRUE(Cwd().empty());

    const std::size_t within = deep.Path().size() - 2 * (NameLength + 1);
    ASSERT_LE(within, platform::posix::LongestPath);
    ASSERT_EQ(::chdir("../.."), 0);
    EXPECT_TRUE(Cwd() == deep.Path().substr(0, within)); // too long to be shown
}

} // namespace
