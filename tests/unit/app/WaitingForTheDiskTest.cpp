// The program's system calls that may wait on a file system all go through the waiting that
// keeps a window alive while the disk is slow, and a window drawn during any such wait finds each
// list as it stood before a reading or after it, never half-way.
#include "DeepFolder.h"
#include "HeadlessForm.h"
#include "TempTree.h"
#include "Waiting.h"
#include "WaveWriter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/syscall.h>

namespace {

using testsupport::Entries;

// What the window would draw.
struct Drawn {
    std::vector<std::string> dirs, files, playlist;
    int dir = -1, file = -1;
};

Drawn Draw() {
    return {Entries(*Form1->DirectoryListBox1), Entries(*Form1->FileListBox1),
            Entries(*Form1->ListBox1), Form1->DirectoryListBox1->ItemIndex(),
            Form1->FileListBox1->ItemIndex()};
}

// Makes each call right here, after looking at the window as it would be drawn now.
struct WatchingWait final : platform::posix::SystemCalls {
    long Make(const platform::posix::SystemCall& call) override {
        if (Form1) seen.push_back(Draw());
        calls.insert(call.Number);
        return Default().Make(call);
    }
    std::vector<Drawn> seen;
    std::set<long> calls;
};

TEST(WaitingForTheDisk, EverySystemCallWaitsAndAWindowDrawnMeanwhileSeesWholeReadings) {
    WatchingWait wait;
    const platform::Service<platform::posix::SystemCalls>::Replace waiting(wait);
    testsupport::TempTree tree;
    const auto wave = testsupport::MakeWave({}, {1, 2, 3, 4});
    tree.Dir("top/sub/deeper");
    for (const char* name : {"top/a.wav", "top/b.wav", "top/sub/c.wav", "top/sub/d.wav"})
        testsupport::WriteFile(tree.Path(name), wave);
    testsupport::HeadlessForm program;
    ASSERT_NO_FATAL_FAILURE(program.Start(tree.Path("top")));

    // Each command: which system calls waited, and what the window showed at each wait compared
    // with before and after the command.
    const auto command = [&](const std::function<void()>& run, std::set<long> expected) {
        const Drawn before = Draw();
        wait.seen.clear();
        wait.calls.clear();
        run();
        const Drawn after = Draw();
        // A look-up of a mount point may come too, where the tree lies on a volume of its own.
        wait.calls.erase(SYS_newfstatat);
        EXPECT_EQ(wait.calls, expected);
        for (const Drawn& seen : wait.seen) {
            EXPECT_TRUE(seen.dirs == before.dirs || seen.dirs == after.dirs);
            EXPECT_TRUE(seen.files == before.files || seen.files == after.files);
            EXPECT_TRUE(seen.dir < static_cast<int>(seen.dirs.size()));
            EXPECT_TRUE(seen.file < static_cast<int>(seen.files.size()));
        }
    };
    // The mount table is read too, for the volume that holds the folder and how it compares names.
    const std::set<long> reading = {SYS_chdir,      SYS_getcwd, SYS_openat, SYS_fstat,
                                    SYS_getdents64, SYS_read,   SYS_close};
    command([&] { program.Open("sub"); }, reading);
    EXPECT_EQ(Entries(*Form1->FileListBox1), (std::vector<std::string>{"c.wav", "d.wav"}));
    command([&] { program.Open("deeper"); }, reading);
    command([&] { program.Open("top"); }, reading);
    command([&] { program.Click(Form1->Button5); }, {});
    const std::set<long> loading = {SYS_openat, SYS_fstat, SYS_read, SYS_close};
    // A name from the file list is in the current directory, which tells the sound's full path.
    std::set<long> loadingByName = loading;
    loadingByName.insert(SYS_getcwd);
    command(
        [&] {
            program.Select(*Form1->FileListBox1, 1);
            program.Click(Form1->Button1);
        },
        loadingByName);
    command(
        [&] {
            program.Select(*Form1->ListBox1, 0);
            program.Click(Form1->Button4);
        },
        loading);
    EXPECT_TRUE(program.host.boxes.empty());
    EXPECT_EQ(program.sound.calls, (std::vector<std::string>{"play", "stop", "play"}));
}

// Nothing asks a file system anything before the window exists: a start folder on a volume
// whose root never answers leaves the window to be shown, and the first reading comes after.
TEST(WaitingForTheDisk, CreatingTheFormAsksTheFileSystemNothing) {
    WatchingWait wait;
    const platform::Service<platform::posix::SystemCalls>::Replace waiting(wait);
    testsupport::TempTree tree;
    tree.Enter();
    testsupport::RecordingHost host;
    TApplication application(host, "/bin/Project1");
    application.CreateForm(Form1);
    EXPECT_TRUE(wait.calls.empty());
    application.Dispatch([] { Form1->CreateHandles(); });
    EXPECT_FALSE(wait.calls.empty());
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), tree.Root());
    Form1 = nullptr;
}

// Started in a folder deeper than the kernel tells a path of, the program walks the path up to the
// root through the waiting too; the folder's subfolder and wave file are listed, and the file
// plays from the playlist by its whole path.
TEST(WaitingForTheDisk, StartedInAFolderPastThePathLimitItIsListedAndPlaysEveryCallWaiting) {
    WatchingWait wait;
    const platform::Service<platform::posix::SystemCalls>::Replace waiting(wait);
    testsupport::TempTree tree;
    testsupport::DeepFolder deep(tree.Root());
    deep.File("a.wav", testsupport::MakeWave({}, {1, 2, 3, 4}));
    deep.Dir("sub");
    testsupport::HeadlessForm program;
    ASSERT_NO_FATAL_FAILURE(program.Start("."));

    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), deep.Path());
    std::vector<std::string> expected = {"/"};
    for (const auto& name : std::filesystem::path(deep.Path()).relative_path())
        expected.push_back(name.string());
    expected.push_back("sub");
    EXPECT_EQ(Entries(*Form1->DirectoryListBox1), expected);
    EXPECT_EQ(Entries(*Form1->FileListBox1), (std::vector<std::string>{"a.wav"}));
    wait.calls.erase(SYS_newfstatat); // the walk's look-ups, and perhaps a mount point's
    // The mount table's reading too.
    EXPECT_EQ(wait.calls, (std::set<long>{SYS_getcwd, SYS_openat, SYS_fstat, SYS_lseek, SYS_read,
                                          SYS_getdents64, SYS_close, SYS_fchdir}));

    program.Click(Form1->Button5);
    EXPECT_EQ(Entries(*Form1->ListBox1), (std::vector<std::string>{deep.Path() + "/a.wav"}));
    wait.calls.clear();
    program.Select(*Form1->ListBox1, 0);
    program.Click(Form1->Button4);
    EXPECT_TRUE(program.host.boxes.empty()) << program.host.boxes.front();
    EXPECT_EQ(program.sound.calls, (std::vector<std::string>{"play"}));
    EXPECT_EQ(wait.calls, (std::set<long>{SYS_openat, SYS_fstat, SYS_read, SYS_close}));
}

} // namespace
