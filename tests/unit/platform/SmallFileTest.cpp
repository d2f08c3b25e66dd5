#include "SmallFile.h"

#include "FakeVolumes.h"
#include "ImageMemory.h"
#include "Service.h"
#include "TempTree.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace {

using platform::MountTableLimit;
using platform::SmallFileLimit;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReadSmallFile, ReadsARegularFileToItsEndOrTheLimitAndRefusesAnythingElse) {
    testsupport::TempTree tree;
    std::string longer;
    for (int i = 0; longer.size() < 100000; ++i)
        longer += std::to_string(i) + "\n";
    tree.File("value", "max\n");
    tree.File("empty");
    tree.File("long", longer);
    tree.Dir("folder");
    ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    // A file of /proc says it is empty and is read all the same.
    const std::string proc = "/proc/self/cmdline";
    ASSERT_FALSE(Slurp(proc).empty());
    const struct {
        std::string path;
        std::size_t limit;
        std::optional<std::string> expected;
    } cases[] = {
        {tree.Path("value"), SmallFileLimit, "max\n"},
        {tree.Path("empty"), SmallFileLimit, ""},
        {tree.Path("long"), MountTableLimit, longer},
        {tree.Path("long"), longer.size(), longer},
        {tree.Path("long"), SmallFileLimit, longer.substr(0, SmallFileLimit)},
        {tree.Path("long"), 5000, longer.substr(0, 5000)},
        {tree.Path("value"), 1, "m"},
        {proc, SmallFileLimit, Slurp(proc)},
        {tree.Path("fifo"), SmallFileLimit, std::nullopt},
        {tree.Path("folder"), SmallFileLimit, std::nullopt},
        {tree.Path("missing"), SmallFileLimit, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " up to " + std::to_string(c.limit));
        EXPECT_EQ(platform::ReadSmallFile(c.path, c.limit), c.expected);
    }
}

// A machine whose files are a test tree's: every absolute path a call names is taken below the
// tree's root. Records which calls came through it.
class MadeUpMachine final : public platform::Waiting {
public:
    long Make(const platform::SystemCall& call) override {
        Calls.insert(call.Number);
        if (call.Number != SYS_openat && call.Number != SYS_newfstatat)
            return Default().Make(call);
        const std::string name = reinterpret_cast<const char*>(call.Arguments[1]);
        platform::SystemCall made = call;
        const std::string path = name.starts_with('/') ? Tree.Root() + name : name;
        made.Arguments[1] = platform::Arg(path.c_str());
        return Default().Make(made);
    }

    testsupport::TempTree Tree;
    std::set<long> Calls;

private:
    platform::Service<platform::Waiting>::Replace inPlace_{*this};
};

TEST(MachineReads, TheMemoryCheckReadsTheSystemAndItsGroupsThroughTheWaiting) {
    MadeUpMachine machine;
    machine.Tree.File("proc/meminfo", "MemAvailable:    8388608 kB\n");
    machine.Tree.File("proc/self/cgroup", "0::/app\n");
    machine.Tree.File("proc/self/mountinfo",
                      testsupport::MountLine("/sys/fs/cgroup", "cgroup2", "cgroup2"));
    machine.Tree.File("sys/fs/cgroup/app/memory.max", std::to_string(1 << 30) + "\n");
    machine.Tree.File("sys/fs/cgroup/app/memory.current", std::to_string(256 << 20) + "\n");

    EXPECT_EQ(platform::AvailableMemory(), std::size_t{768} << 20);
    EXPECT_EQ(machine.Calls, (std::set<long>{SYS_openat, SYS_fstat, SYS_read, SYS_close}));
}

} // namespace
