/*
 * Checks a bounded file reader on real files in a temporary tree, then the volume list and the
 * memory check on a made-up system. For the latter an object takes the place of the system call
 * service while it lives and sends absolute paths below its own tree, so each test makes it first,
 * fills in files and devices, and only then asks the platform. The set of call numbers it gathers
 * is compared last, which shows that the reads went through the service.
 */
#include "SmallFile.h"

#include "FakeVolumes.h"
#include "ImageMemory.h"
#include "Service.h"
#include "TempTree.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>

namespace {

using platform::posix::MountTableLimit;
using platform::posix::SmallFileLimit;

// Reads to the end of the stream without asking for a size. A file that can't be opened gives an
// empty string, just as an empty one does.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReadSmallFile, ReadsARegularFileToItsEndOrTheLimitAndRefusesAnythingElse) {
    testsupport::TempTree tree;
    std::string longer;
    // Every line differs, so a block read twice or left out would show. The loop stops at the
    // first size not below 100000, which is 100004 bytes.
    for (int i = 0; longer.size() < 100000; ++i)
        longer += std::to_string(i) + "\n";
    tree.File("value", "max\n");
    tree.File("empty");
    tree.File("long", longer);
    tree.Dir("folder");
    // Nobody opens the fifo for writing, so a blocking open for reading would hang here instead of
    // giving nullopt.
    ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    // A file of /proc says it is empty and is read all the same.
    const std::string proc = "/proc/self/cmdline";
    // With an empty command line the case below would expect "" and prove nothing.
    ASSERT_FALSE(Slurp(proc).empty());
    // An empty file gives an empty string, while nullopt stands for a refusal. Reaching the limit
    // is no failure: the text is cut there, and a limit equal to the size gives all of it.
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
        EXPECT_EQ(platform::posix::ReadSmallFile(c.path, c.limit), c.expected);
    }
}

// A machine whose files are a test tree's: every absolute path a call names is taken below the
// tree's root, and the names of made-up block devices are found to be those devices. Records
// which calls came through it.
class MadeUpMachine final : public platform::posix::SystemCalls {
public:
    // Only openat and newfstatat are changed, both of which carry the path as their second
    // argument. Relative names stay as they are, since they are looked up in a folder that is
    // already open.
    long Make(const platform::posix::SystemCall& call) override {
        Calls.insert(call.Number);
        if (call.Number != SYS_openat && call.Number != SYS_newfstatat) return Default().Make(call);
        const std::string name = reinterpret_cast<const char*>(call.Arguments[1]);
        if (const auto device = Devices.find(name);
            call.Number == SYS_newfstatat && device != Devices.end()) {
            auto& st = *reinterpret_cast<struct stat*>(call.Arguments[2]);
            st = {};
            st.st_mode = S_IFBLK | 0660;
            st.st_rdev = device->second;
            return 0;
        }
        platform::posix::SystemCall made = call;
        const std::string path = name.starts_with('/') ? Tree.Root() + name : name;
        // The argument holds only an address, so the local path has to live until the call below
        // returns.
        made.Arguments[1] = platform::posix::Arg(path.c_str());
        return Default().Make(made);
    }

    testsupport::TempTree Tree;
    std::map<std::string, dev_t> Devices; // by path, or by name in the folder looked in
    std::set<long> Calls;

private:
    // Declared last, so it is set up after the members that Make uses and taken down before them.
    platform::Service<platform::posix::SystemCalls>::Replace inPlace_{*this};
};

TEST(MachineReads, TheVolumesMountTableLabelsAndRemovableFlagsComeThroughTheWaiting) {
    MadeUpMachine machine;
    machine.Tree.File("proc/self/mountinfo",
                      testsupport::MountLine("/", "ext4", "/dev/sda2") +
                          testsupport::MountLine("/media/stick", "vfat", "/dev/sdb1"));
    machine.Tree.Dir("media/stick");
    machine.Tree.File("dev/disk/by-label/system");
    machine.Tree.File("dev/disk/by-label/MY\\x20STICK");
    // A partition has no flag of its own; its disk, the folder above the partition's, has.
    machine.Tree.File("sys/block/sda/removable", "0\n");
    machine.Tree.File("sys/block/sdb/removable", "1\n");
    machine.Tree.Dir("sys/dev/block");
    for (const char* partition : {"sda/sda2", "sdb/sdb1"})
        machine.Tree.Dir(std::string("sys/block/") + partition);
    // The target is relative, so the kernel follows it inside the tree: from sys/dev/block it
    // leads to sys/block/sda/sda2. An absolute target would leave the tree, as only names passed
    // in calls are rewritten.
    std::filesystem::create_directory_symlink("../../block/sda/sda2",
                                              machine.Tree.Path("sys/dev/block/8:2"));
    std::filesystem::create_directory_symlink("../../block/sdb/sdb1",
                                              machine.Tree.Path("sys/dev/block/8:17"));
    // Equal numbers tie a label to its mount: /dev/sdb1 and the escaped stick name are both 8:17.
    machine.Devices = {{"/dev/sda2", makedev(8, 2)},
                       {"/dev/sdb1", makedev(8, 17)},
                       {"system", makedev(8, 2)},
                       {"MY\\x20STICK", makedev(8, 17)}};

    const auto volumes = platform::ListVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].Root, "/");
    EXPECT_EQ(volumes[0].Kind, platform::VolumeKind::Fixed);
    EXPECT_EQ(volumes[0].Label, "system");
    EXPECT_EQ(volumes[1].Root, "/media/stick");
    EXPECT_EQ(volumes[1].Kind, platform::VolumeKind::Removable);
    EXPECT_EQ(volumes[1].Label, "MY STICK");
    EXPECT_EQ(machine.Calls, (std::set<long>{SYS_openat, SYS_fstat, SYS_read, SYS_close,
                                             SYS_getdents64, SYS_newfstatat}));
}

TEST(MachineReads, TheMemoryCheckReadsTheSystemAndItsGroupsThroughTheWaiting) {
    MadeUpMachine machine;
    machine.Tree.File("proc/meminfo", "MemAvailable:    8388608 kB\n");
    machine.Tree.File("proc/self/cgroup", "0::/app\n");
    machine.Tree.File("proc/self/mountinfo",
                      testsupport::MountLine("/sys/fs/cgroup", "cgroup2", "cgroup2"));
    machine.Tree.File("sys/fs/cgroup/app/memory.max", std::to_string(1 << 30) + "\n");
    machine.Tree.File("sys/fs/cgroup/app/memory.current", std::to_string(256 << 20) + "\n");

    // The system has 8 GiB available, but the group may use 1024 MiB and already uses 256, so the
    // smaller remainder of 768 MiB is the answer.
    EXPECT_EQ(platform::AvailableMemory(), std::size_t{768} << 20);
    EXPECT_EQ(machine.Calls, (std::set<long>{SYS_openat, SYS_fstat, SYS_read, SYS_close}));
}

} // namespace
