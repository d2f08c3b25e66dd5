/*
 * Checks how much memory the program believes it may use, and what follows from that when a file
 * is loaded. Most of it runs AvailableMemory on a temporary folder that imitates the system's proc
 * and sys files, so that limits and malformed texts can be set at will; without an argument the
 * function reads the real system. The image allocation is tested for catching a read past its end.
 * The last test joins the parts: a child process is put into a real memory control group and loads
 * one file that is too large for it and one that fits.
 */
#include "ImageMemory.h"
#include "LMDWave.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::size_t GiB = std::size_t{1} << 30;

// The kernel's kB is 1024 bytes, so these are 16, 1 and 8 GiB. They differ so that reading the
// wrong line gives a wrong result.
constexpr const char* Meminfo8GiB = "MemTotal:       16777216 kB\n"
                                    "MemFree:         1048576 kB\n"
                                    "MemAvailable:    8388608 kB\n";
// A system on cgroup v2 alone, and one on v1 controllers beside v2 (as older hosts and many
// container runners have), mount tables as the kernel writes them.
constexpr const char* MountsV2 = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                 "30 22 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
// The cpu and memory mounts have the same type, cgroup; only the options at the end of the line
// tell which controller is mounted where.
constexpr const char* MountsV1 = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                 "32 22 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                                 "33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
                                 "36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
                                 "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";
// A container runner that binds the container's own group at the hierarchy's mount point.
constexpr const char* MountsV1Bound =
    "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
    "36 22 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n";

std::string Bytes(std::uint64_t n) {
    return std::to_string(n) + "\n";
}

struct Case {
    const char* name;
    // Paths relative to the imitated root, each with its content.
    std::vector<std::pair<std::string, std::string>> files;
    // In bytes; SIZE_MAX means that no bound was found.
    std::size_t expected;
};

// A group's headroom is its limit less what it holds, and what it holds is its usage less the
// inactive file cache, which the kernel can reclaim. With a limit of 1 GiB, 900 MiB used and 600
// MiB inactive, 300 MiB are held and 724 MiB are left. The groups above count too: 768 MiB in the
// process's own group but 512 - 400 = 112 MiB in its parent gives 112 MiB. For v1 the
// total_inactive_file line is the one that counts: 1024 - (600 - 100) = 524 MiB.
TEST(AvailableMemory, IsTheLeastOfTheSystemsAndEveryGroupsHeadroom) {
    const std::string v2 = "sys/fs/cgroup", v1 = "sys/fs/cgroup/memory";
    // Edge cases among the rows: usage above the limit gives 0, where an unsigned subtraction
    // would wrap to a huge number. A limit that is no number bounds nothing, while usage that is
    // no number counts as none, which leaves the whole limit. A mount that shows only /docker/abc
    // has that part taken off the process's path, so the files lie right at the mount point; a
    // process in /elsewhere is not under it and gets no bound from it.
    const Case cases[] = {
        {"nothing to read: no bound", {}, SIZE_MAX},
        {"the system's available memory alone", {{"proc/meminfo", Meminfo8GiB}}, 8 * GiB},
        {"v2 groups without limits",
         {{"proc/meminfo", Meminfo8GiB},
          {"proc/self/cgroup", "0::/app/player\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/app/player/memory.max", "max\n"},
          {v2 + "/app/player/memory.current", Bytes(GiB)},
          {v2 + "/app/memory.max", "max\n"}},
         8 * GiB},
        {"the process's own v2 group",
         {{"proc/meminfo", Meminfo8GiB},
          {"proc/self/cgroup", "0::/app/player\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/app/player/memory.max", Bytes(GiB)},
          {v2 + "/app/player/memory.current", Bytes(256 * MiB)}},
         768 * MiB},
        {"a group above with less headroom",
         {{"proc/self/cgroup", "0::/app/player\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/app/player/memory.max", Bytes(GiB)},
          {v2 + "/app/player/memory.current", Bytes(256 * MiB)},
          {v2 + "/app/memory.max", Bytes(512 * MiB)},
          {v2 + "/app/memory.current", Bytes(400 * MiB)}},
         112 * MiB},
        {"the root of a container's own hierarchy",
         {{"proc/self/cgroup", "0::/\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/memory.max", Bytes(2 * GiB)},
          {v2 + "/memory.current", Bytes(GiB)}},
         GiB},
        {"inactive file cache is not held",
         {{"proc/self/cgroup", "0::/app\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/app/memory.max", Bytes(GiB)},
          {v2 + "/app/memory.current", Bytes(900 * MiB)},
          {v2 + "/app/memory.stat",
           "anon 314572800\nfile 629145600\nactive_file 0\ninactive_file " +
               std::to_string(600 * MiB) + "\n"}},
         724 * MiB},
        {"a group over its limit",
         {{"proc/self/cgroup", "0::/app\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/app/memory.max", Bytes(GiB)},
          {v2 + "/app/memory.current", Bytes(GiB + 4096)}},
         0},
        {"the system's memory when it is less",
         {{"proc/meminfo", Meminfo8GiB},
          {"proc/self/cgroup", "0::/app\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/app/memory.max", Bytes(16 * GiB)},
          {v2 + "/app/memory.current", Bytes(0)}},
         8 * GiB},
        {"the v1 memory controller beside v2",
         {{"proc/self/cgroup", "4:memory:/jobs/a\n1:cpu:/\n0::/\n"},
          {"proc/self/mountinfo", MountsV1},
          {v1 + "/jobs/a/memory.limit_in_bytes", Bytes(GiB)},
          {v1 + "/jobs/a/memory.usage_in_bytes", Bytes(600 * MiB)},
          {v1 + "/jobs/a/memory.stat",
           "cache 0\ninactive_file 9\ntotal_inactive_file " + std::to_string(100 * MiB) + "\n"},
          {v1 + "/jobs/memory.limit_in_bytes", "9223372036854771712\n"},
          {v1 + "/memory.limit_in_bytes", "9223372036854771712\n"}},
         524 * MiB},
        {"a v1 group bound at the mount point",
         {{"proc/self/cgroup", "9:cpuacct,memory:/docker/abc\n"},
          {"proc/self/mountinfo", MountsV1Bound},
          {v1 + "/memory.limit_in_bytes", Bytes(GiB)},
          {v1 + "/memory.usage_in_bytes", Bytes(GiB / 2)}},
         GiB / 2},
        {"a group the mount does not show",
         {{"proc/self/cgroup", "9:memory:/elsewhere\n"},
          {"proc/self/mountinfo", MountsV1Bound},
          {v1 + "/memory.limit_in_bytes", Bytes(GiB)}},
         SIZE_MAX},
        {"a path that climbs out of the hierarchy",
         {{"proc/self/cgroup", "0::/../..\n"},
          {"proc/self/mountinfo", MountsV2},
          {"memory.max", Bytes(GiB)},
          {v2 + "/memory.max", Bytes(GiB)}},
         SIZE_MAX},
        {"texts that are not numbers",
         {{"proc/meminfo", "MemAvailable:    lots kB\n"},
          {"proc/self/cgroup", "0::/app/player\n"},
          {"proc/self/mountinfo", MountsV2},
          {v2 + "/app/player/memory.max", "12abc\n"},
          {v2 + "/app/player/memory.current", Bytes(0)},
          {v2 + "/app/memory.max", Bytes(GiB)},
          {v2 + "/app/memory.current", "-5\n"}},
         GiB},
        {"truncated and malformed lines",
         {{"proc/meminfo", "MemAvailable: 1024\n"},
          {"proc/self/cgroup", "0:\n:::\nmemory\n0::\n"},
          {"proc/self/mountinfo", "30 22 0:26 / /sys/fs/cgroup\n- cgroup2\n"},
          {v2 + "/memory.max", Bytes(GiB)}},
         SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that no file of an earlier one is read.
        testsupport::TempTree tree;
        for (const auto& [path, content] : c.files)
            tree.File(path, content);
        EXPECT_EQ(platform::AvailableMemory(tree.Root()), c.expected);
    }
}

// Opening a FIFO for reading waits until someone writes to it, so a plain open would hang here.
// The app group's limit is a directory and is passed over; what remains is the group above, with 1
// GiB and no usage file.
TEST(AvailableMemory, PassesOverWhatIsNotARegularFileWithoutWaiting) {
    testsupport::TempTree tree;
    tree.File("proc/self/cgroup", "0::/app\n");
    tree.File("proc/self/mountinfo", MountsV2);
    tree.File("sys/fs/cgroup/memory.max", Bytes(GiB));
    tree.Dir("sys/fs/cgroup/app/memory.max");
    ASSERT_EQ(::mkfifo(tree.Path("sys/fs/cgroup/app/memory.current").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tree.Path("proc/meminfo").c_str(), 0600), 0);
    EXPECT_EQ(platform::AvailableMemory(tree.Root()), GiB);
}

TEST(AvailableMemory, OnThisSystemIsSomethingAndAtMostWhatTheSystemHas) {
    // The true value changes from moment to moment, so only its bounds can be tested.
    const std::size_t available = platform::AvailableMemory();
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, static_cast<std::size_t>(::sysconf(_SC_PHYS_PAGES)) *
                             static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
}

// Byte 1000 is the first past the end. It is reported only if the allocation has exactly the size
// asked for; one rounded up to whole pages would take the access without a word. Volatile keeps
// the compiler from removing these accesses.
TEST(ImageMemory, AReadPastTheEndIsReportedWhereTheBuildWatchesMemory) {
    if (!platform::ImagesFromMalloc) GTEST_SKIP() << "not built with AddressSanitizer";
    constexpr std::size_t size = 1000;
    auto* image = static_cast<volatile std::uint8_t*>(platform::AllocateImage(size));
    ASSERT_NE(image, nullptr);
    image[size - 1] = 1;
    // The statement runs in a child process, so this process goes on and still has the image to
    // free.
    EXPECT_DEATH(image[size] = image[size - 1], "heap-buffer-overflow");
    platform::FreeImage(const_cast<std::uint8_t*>(image), size);
}

// A memory control group of its own for a child process, under the group this process is in;
// Folder() is empty when the system lets no such group be made here (no controller, no rights).
class ChildGroup {
public:
    // Lines read "id:controllers:path". The v2 line has the id 0 and no controllers; a v1 line
    // counts if memory is among its controllers.
    explicit ChildGroup(std::size_t limit) {
        std::ifstream groups("/proc/self/cgroup");
        std::string line, v1, v2;
        while (std::getline(groups, line)) {
            // Without any colon, first is npos and first + 1 wraps to 0; the second search then
            // finds nothing either and the line is skipped.
            const auto first = line.find(':'), second = line.find(':', first + 1);
            if (second == std::string::npos) continue;
            const std::string controllers = line.substr(first + 1, second - first - 1);
            if (line.starts_with("0::")) v2 = line.substr(3);
            // The added commas make memory match only as a whole name, also at either end of the
            // list.
            if (("," + controllers + ",").find(",memory,") != std::string::npos)
                v1 = line.substr(second + 1);
        }
        // The process id keeps test runs at the same time from sharing a group.
        const std::string name = "/p1-image-memory-" + std::to_string(::getpid());
        if (!v1.empty()) Make("/sys/fs/cgroup/memory" + v1 + name, "memory.limit_in_bytes", limit);
        // Tried only when v1 gave no group: on a host with both, the memory controller may belong
        // to v1.
        if (folder_.empty() && !v2.empty()) Make("/sys/fs/cgroup" + v2 + name, "memory.max", limit);
    }
    // The kernel removes a group by rmdir although its control files are still listed, but only
    // once no process is in it. The child must therefore have been waited for.
    ~ChildGroup() {
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;

    const std::string& Folder() const { return folder_; }
    bool Enter(pid_t pid) const {
        std::ofstream procs(folder_ + "/cgroup.procs");
        // The flush makes the kernel's answer known before good() is asked; a refused move would
        // otherwise go unnoticed until the stream closes.
        procs << pid << std::flush;
        return procs.good();
    }

private:
    // The folder is remembered only once the limit has been accepted. A group without a limit
    // would let the test run unbounded, so it is removed again.
    void Make(const std::string& folder, const char* limitFile, std::size_t limit) {
        if (::mkdir(folder.c_str(), 0755) != 0) return;
        std::ofstream out(folder + "/" + limitFile);
        out << limit << std::flush;
        if (out.good())
            folder_ = folder;
        else
            ::rmdir(folder.c_str());
    }

    std::string folder_;
};

// The group allows 64 MiB: loading 256 MiB must fail with an exception before the memory is
// touched, since the kernel would kill the process on the way. The child leaves through _exit,
// which skips destructors, so the group and the temporary folder are removed by the parent alone.
// Its exit codes tell which step failed.
TEST(AvailableMemory, AFileLargerThanTheProcesssGroupAllowsIsAStreamErrorNotTheOomKiller) {
    ChildGroup group(64 * MiB);
    if (group.Folder().empty()) GTEST_SKIP() << "no memory control group can be made here";
    testsupport::TempTree dir;
    // Sparse files: only their sizes matter, and a wave mark for the one that is read.
    const auto file = [&](const std::string& name, std::uintmax_t size) {
        // The temporary stream closes at the end of this statement, so the mark is in the file
        // before it is extended.
        std::ofstream(dir.Path(name), std::ios::binary) << "RIFF    WAVEfmt ";
        std::filesystem::resize_file(dir.Path(name), size);
        return dir.Path(name);
    };
    const std::string large = file("large.wav", 256 * MiB), small = file("small.wav", 8 * MiB);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go;
        // Waits until the parent has moved this process into the group; a load begun earlier would
        // not be under the limit.
        if (::read(ready[0], &go, 1) != 1) ::_exit(10);
        TLMDWaveComp player(nullptr);
        try {
            player.LoadFromFile(large);
            ::_exit(11);
        } catch (const Exception& e) {
            if (e.Message() != "Out of memory while expanding memory stream") ::_exit(12);
        }
        // The same player is used again: a refused load must leave it able to take a file that
        // fits.
        try {
            player.LoadFromFile(small);
        } catch (const Exception&) {
            ::_exit(13);
        }
        ::_exit(player.Wave().Size() == static_cast<std::int64_t>(8 * MiB) ? 0 : 14);
    }
    const bool entered = group.Enter(child);
    // Sent even if the move failed, for the child would otherwise wait forever and so would
    // waitpid. That is why entered is checked only afterwards.
    EXPECT_EQ(::write(ready[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(entered);
    // A process ended by the kernel for lack of memory dies by a signal and has no exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
