#include "CurrentDirectory.h"
#include "DeepFolder.h"
#include "DirectorySearch.h"
#include "FakeVolumes.h"
#include "HeadlessForm.h"
#include "TempTree.h"
#include "TextCase.h"
#include "WaveWriter.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::Entries;
using testsupport::IndexOf;
using testsupport::MountLine;

// What Edit1 was told: each new text, and "[all]" where all of it was selected.
struct EditHistory : TControlView {
    // The edit keeps a plain pointer to this log, so the log must be destroyed while the edit
    // still exists; its destructor takes the pointer back.
    explicit EditHistory(TEdit& edit) : edit(edit) { edit.SetView(this); }
    ~EditHistory() override { edit.SetView(nullptr); }
    void TextChanged() override { log.push_back(edit.Text()); }
    void StateChanged() override {
        // This logs the state rather than an event: a state change that leaves the whole text
        // selected adds another "[all]", and one that leaves it partly selected or unselected adds
        // nothing.
        if (edit.AllSelected()) log.push_back("[all]");
    }
    TEdit& edit;
    std::vector<std::string> log;
};

// The components of an absolute path, as the directory list shows them below its root.
std::vector<std::string> PathNames(const std::string& path) {
    // Iterating an absolute path yields "/" first, which is skipped because callers put the root
    // entry in front themselves: "/tmp/t/music" gives "tmp", "t", "music".
    std::vector<std::string> names;
    for (const auto& part : std::filesystem::path(path))
        if (part != "/") names.push_back(part.string());
    return names;
}

// One window at a time over one temporary tree. Start may be called several times in a test, but
// changes is not reset by it, so tests that count per round set it to 0 themselves.
class FolderBrowser : public testing::Test {
protected:
    // Starts the program headless in a directory of the tree, counting the directory list's
    // change handler runs and logging Edit1 from before the lists are filled.
    void Start(const std::string& relative) { StartIn(tree.Path(relative)); }
    void StartIn(const std::string& path) {
        // The callback runs once Form1 exists but before its lists are filled, so the counter and
        // the log also catch what the start itself causes.
        program.Start(path, [this] {
            // The program's own handler is copied into the wrapper and still called, so counting
            // does not alter the behaviour under test.
            const TNotifyEvent handler = Form1->DirectoryListBox1->OnChange;
            Form1->DirectoryListBox1->OnChange = [this, handler](TObject* sender) {
                ++changes;
                handler(sender);
            };
            edit = std::make_unique<EditHistory>(*Form1->Edit1);
        });
    }
    // The log lets go of Edit1 before the window closes; closing puts AddIndex back to 0.
    void TearDown() override {
        // Tests that loop over cases call this themselves between rounds, and the framework calls
        // it once more at the end, when edit is already null and the window already closed.
        edit.reset();
        program.Close();
    }

    // The user selects an entry of the directory list and opens it; AddIndex is set aside to see
    // whether the handler ran.
    void Open(const std::string& text) {
        // The handler leaves 0 here, so a 7 that survives proves it did not run.
        AddIndex = 7;
        edit->log.clear();
        // Selecting alone does not change the directory; opening does. Both steps are simulated,
        // as a user would take them.
        Dirs().UserSelect(IndexOf(Dirs(), text));
        Dirs().UserOpen();
    }
    void ExpectRefusedOpen(const std::string& entry, bool stillListed,
                           const std::function<void()>& spoil);
    // Unlike the directory list, the drive selector acts on the selection itself, so no opening
    // step follows.
    void ChooseDrive(const std::string& root) {
        AddIndex = 7;
        edit->log.clear();
        Drives().UserSelect(IndexOf(Drives(), root));
    }
    TDirectoryListBox& Dirs() { return *Form1->DirectoryListBox1; }
    TFileListBox& Files() { return *Form1->FileListBox1; }
    TDriveComboBox& Drives() { return *Form1->DriveComboBox1; }
    // Asks the default service directly, so the answer is the process's real directory even while
    // a test has put a replacement in place.
    std::string Cwd() { return platform::CurrentDirectory::Default().Get(); }

    // Members are destroyed in reverse order: the log first, then the window, and last the tree
    // whose folders the window was showing.
    testsupport::TempTree tree;
    testsupport::HeadlessForm program;
    std::unique_ptr<EditHistory> edit;
    int changes = 0;
};

TEST_F(FolderBrowser, StartsWithTheRootThePathTheChosenDirectoryAndItsSortedSubdirectories) {
    for (const char* dir : {"music/Rock/Live/zeta", "music/Rock/Live/Alpha", "music/Rock/Live/beta",
                            "music/Rock/Live/Beta", "music/Rock/Live/.hidden"})
        tree.Dir(dir);
    tree.File("music/Rock/Live/song.wav");
    Start("music/Rock/Live");

    std::vector<std::string> expected = {"/"};
    for (const auto& name : PathNames(tree.Path("music/Rock/Live")))
        expected.push_back(name);
    // Taken before the subdirectories are appended, so it is the index of the last path component.
    // For "/tmp/t/music/Rock/Live" the list holds six entries by now and the index is 5.
    const int chosen = static_cast<int>(expected.size()) - 1;
    // Names that differ only in case are two directories on this volume: both are listed.
    for (const char* name : {"Alpha", "Beta", "beta", "zeta"})
        expected.push_back(name);
    EXPECT_EQ(Entries(Dirs()), expected);
    EXPECT_EQ(Dirs().ItemIndex(), chosen);
    EXPECT_EQ(Dirs().Directory(), tree.Path("music/Rock/Live"));
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"song.wav"}));
    // -1 means that no file is selected; Edit1 therefore shows the mask instead of a name.
    EXPECT_EQ(Files().ItemIndex(), -1);
    EXPECT_EQ(Form1->Edit1->Text(), "*.wav");
    EXPECT_TRUE(Form1->Edit1->AllSelected());
    // A start on a known volume fills the lists without running the change handler. The test with
    // no matching volume below expects one run instead.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Cwd(), tree.Path("music/Rock/Live"));
}

TEST_F(FolderBrowser, StartedAtTheRootShowsItAsTheOnlyPathEntrySelected) {
    StartIn("/");
    EXPECT_EQ(Dirs().Directory(), "/");
    ASSERT_GT(Dirs().Items().Count(), 1);
    EXPECT_EQ(Dirs().Items()[0], "/");
    EXPECT_EQ(Dirs().ItemIndex(), 0);
    // Counts what the list should show on whatever machine runs this. is_directory() follows
    // symbolic links, so a link to a directory counts as one; names starting with a dot do not.
    int visible = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/"))
        visible += entry.is_directory() && entry.path().filename().string()[0] != '.';
    // The extra 1 is the "/" entry itself, which stands before its subdirectories.
    EXPECT_EQ(Dirs().Items().Count(), 1 + visible);
    EXPECT_NE(IndexOf(Dirs(), "tmp"), -1);
}

TEST_F(FolderBrowser, OpeningAnEntryChangesToItsDirectoryUnlessItIsTheChosenOne) {
    tree.Dir("a/b/c/d");
    tree.File("a/b/c/x.wav");
    tree.File("a/b/y.wav");
    struct Case {
        const char* entry;
        std::string directory; // empty: nothing happens
        std::vector<std::string> files;
    };
    // Starting in a/b/c, the cases go down to a child, up to the parent, up to the root, and
    // finally to the chosen directory itself, which must be a no-op.
    const Case cases[] = {
        {"d", tree.Path("a/b/c/d"), {}},
        {"b", tree.Path("a/b"), {"y.wav"}},
        {"/", "/", {}},
        {"c", "", {"x.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Start("a/b/c");
        changes = 0;
        Open(c.entry);
        if (c.directory.empty()) {
            EXPECT_EQ(Dirs().Directory(), tree.Path("a/b/c"));
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(AddIndex, 7);
            EXPECT_TRUE(edit->log.empty());
        } else {
            EXPECT_EQ(Dirs().Directory(), c.directory);
            EXPECT_EQ(Files().Directory(), c.directory);
            EXPECT_EQ(Cwd(), c.directory);
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(AddIndex, 0);
            // The order matters: the mask appears first and is selected, then the handler writes
            // the directory over it, so the path is the text that stays.
            EXPECT_EQ(edit->log, (std::vector<std::string>{"*.wav", "[all]", c.directory}));
            EXPECT_EQ(Dirs().Items()[Dirs().ItemIndex()], c.directory == "/" ? "/" : c.entry);
        }
        // The files in the machine's own root are not known, so they are not compared.
        if (c.directory != "/") {
            EXPECT_EQ(Entries(Files()), c.files);
        }
        // Closes this round's window before the next Start opens another.
        TearDown();
    }
}

// Starts in "top", selects a file, lets spoil() make the subdirectory entry unenterable and
// opens it: the directory, the file list and its selection stay, the directory list is read
// again and the handler runs.
void FolderBrowser::ExpectRefusedOpen(const std::string& entry, bool stillListed,
                                      const std::function<void()>& spoil) {
    for (const char* path : {"top/x.wav", "top/y.wav", "top/keep/k.wav"})
        tree.File(path);
    tree.Dir("top/" + entry);
    Start("top");
    // Selects y.wav as a marker: choosing a new directory clears the file selection, so index 1
    // still being set at the end shows that the file list was left alone.
    Files().UserSelect(1);
    // Must come after Start, so that the entry is already listed when its directory becomes
    // unusable.
    spoil();
    changes = 0;
    Open(entry);
    EXPECT_EQ(Dirs().Directory(), tree.Path("top"));
    EXPECT_EQ(Cwd(), tree.Path("top"));
    EXPECT_EQ(Dirs().Items()[Dirs().ItemIndex()], "top");
    // The entry's count tells whether the list was read again: a removed directory disappears,
    // while one that merely cannot be entered is still found. "keep" has to survive in both cases.
    const auto entries = Entries(Dirs());
    EXPECT_EQ(std::count(entries.begin(), entries.end(), entry), stillListed ? 1 : 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "keep"), 1);
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"x.wav", "y.wav"}));
    EXPECT_EQ(Files().ItemIndex(), 1);
    // Only the path is logged. The mask would come before it if the file list had taken a new
    // directory, as it does after a successful opening.
    EXPECT_EQ(edit->log, (std::vector<std::string>{tree.Path("top")}));
    EXPECT_EQ(AddIndex, 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(FolderBrowser, OpeningADirectoryRemovedMeanwhileIsRefusedAndDropsItsEntry) {
    ExpectRefusedOpen("gone", false, [&] { std::filesystem::remove(tree.Path("top/gone")); });
}

TEST_F(FolderBrowser, OpeningADirectoryWithoutExecutePermissionIsRefused) {
    const testsupport::PermissionsEnforced asAnyUser;
    const std::string locked = tree.Dir("probe");
    ::chmod(locked.c_str(), 0600);
    // Mode 0600 lacks the execute bit that entering a directory needs. A privileged user gets in
    // anyway, and then the refusal cannot be provoked, so the test is skipped.
    if (::chdir(locked.c_str()) == 0) GTEST_SKIP() << "this user enters any directory";
    ExpectRefusedOpen("locked", true, [&] { ::chmod(tree.Path("top/locked").c_str(), 0600); });
    ::chmod(tree.Path("top/locked").c_str(), 0700);
}

TEST_F(FolderBrowser, DirectoriesDifferingOnlyInCaseShowOnceOnACaseInsensitiveVolume) {
    // Only the mount table is faked. The disk underneath still tells case apart, so both "Music"
    // and "music" can be created, and merging them has to follow from the volume's type.
    testsupport::FakeVolumes volumes(MountLine("/", "ext4", "/dev/sda1") +
                                     MountLine(tree.Path("stick"), "vfat", "/dev/sdb1") +
                                     MountLine(tree.Path("floppy"), "msdos", "/dev/fd0"));
    for (const char* dir : {"stick/Music", "stick/music", "stick/Zed", "floppy/Old Songs"})
        tree.Dir(dir);
    tree.File("floppy/Old Songs/Tune.WAV");
    Start("stick");
    const auto entries = Entries(Dirs());
    // Compares just the tail of the list: the chosen directory and what follows it. The entries
    // before are the temporary folder's own path, which varies.
    EXPECT_EQ(std::vector<std::string>(entries.end() - 3, entries.end()),
              (std::vector<std::string>{"stick", "Music", "Zed"}));

    // A volume that does not preserve case shows names in lower case; they still open.
    Dirs().ChangeDirectory(tree.Path("floppy"));
    const auto names = PathNames(tree.Path("floppy"));
    // Item 0 is "/", so path component i stands at item i + 1. The whole path is shown in lower
    // case, including the part above the mount point.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Dirs().Items()[static_cast<int>(i) + 1], LowerCase(names[i]));
    // The chosen entry has index ItemIndex, so a count of ItemIndex + 2 leaves exactly one entry
    // below it.
    EXPECT_EQ(Dirs().Items().Count(), Dirs().ItemIndex() + 2);
    // No directory named "old songs" exists on the disk, so the shown name has to lead back to the
    // real one; Directory() then reports "Old Songs", and file names keep their case.
    Open("old songs");
    EXPECT_EQ(Dirs().Directory(), tree.Path("floppy/Old Songs"));
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"Tune.WAV"}));
}

TEST_F(FolderBrowser, TheFileListComparesItsDirectoryAsTheVolumeComparesNames) {
    testsupport::FakeVolumes volumes(MountLine("/", "ext4", "/dev/sda1") +
                                     MountLine(tree.Path("stick"), "vfat", "/dev/sdb1"));
    struct Case {
        const char *from, *to;
        std::vector<std::string> files; // after the change
    };
    // Both directories of a pair really exist, with different files. On the ext4 volume the change
    // loads the second one's files; on the vfat volume the file list takes both paths as the same
    // directory and keeps upper.wav, although the directory list reports the new spelling.
    const Case cases[] = {
        {"disk/Music", "disk/music", {"lower.wav"}},   // two directories here
        {"stick/Music", "stick/music", {"upper.wav"}}, // one directory on the stick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        tree.File(std::string(c.from) + "/upper.wav");
        tree.File(std::string(c.to) + "/lower.wav");
        Start(c.from);
        Dirs().ChangeDirectory(tree.Path(c.to));
        EXPECT_EQ(Dirs().Directory(), tree.Path(c.to));
        EXPECT_EQ(Entries(Files()), c.files);
        TearDown();
    }
}

TEST_F(FolderBrowser, TheFileListHoldsRegularWaveFilesOfAnyCaseSortedWithoutRegardToCase) {
    for (const char* name : {"b.wav", "Z.wav", "A.WAV", "c.Wav", ".hidden.wav", "readme.txt",
                             "\xff-raw.wav", "sub/inner.wav"})
        tree.File(std::string("songs/") + name);
    // A directory and a named pipe whose names match the mask: neither is a regular file, so both
    // must stay out of the file list. The directory appears in the directory list instead.
    tree.Dir("songs/x.wav");
    ASSERT_EQ(::mkfifo(tree.Path("songs/y.wav").c_str(), 0600), 0);
    Start("songs");
    // Plain byte order would put "Z.wav" before "b.wav". The name starting with byte FF is not
    // valid UTF-8, yet it is listed unchanged, at the end.
    EXPECT_EQ(Entries(Files()),
              (std::vector<std::string>{"A.WAV", "b.wav", "c.Wav", "Z.wav", "\xff-raw.wav"}));
    EXPECT_EQ(Files().ItemIndex(), -1);
    EXPECT_EQ(edit->log, (std::vector<std::string>{"*.wav", "[all]"}));
    EXPECT_NE(IndexOf(Dirs(), "x.wav"), -1);
}

// The system's own search, noting each directory read.
class NotedReadings final : public platform::DirectorySearch {
public:
    std::vector<platform::FoundEntry> List(const std::string& directory) override {
        read.push_back(directory);
        return Default().List(directory);
    }
    std::vector<std::string> read;

private:
    platform::Service<platform::DirectorySearch>::Replace replace_{*this};
};

// Both lists show one reading of their directory, at the start and at each change; a new mask
// reads the file list's directory again.
TEST_F(FolderBrowser, EachDirectoryIsReadOnceForBothLists) {
    tree.File("a/x.wav");
    tree.File("a/sub/y.wav");
    tree.File("a/sub/notes.txt");
    NotedReadings readings;
    Start("a");
    EXPECT_EQ(readings.read, std::vector<std::string>{tree.Path("a")});
    Open("sub");
    EXPECT_EQ(readings.read, (std::vector<std::string>{tree.Path("a"), tree.Path("a/sub")}));
    EXPECT_EQ(Entries(Files()), std::vector<std::string>{"y.wav"});
    Files().SetMask("*.txt");
    EXPECT_EQ(readings.read.size(), 3u);
    EXPECT_EQ(Entries(Files()), std::vector<std::string>{"notes.txt"});
}

TEST_F(FolderBrowser, SelectingAFileReportsItsNameUnlessItWasTheLastReported) {
    tree.File("songs/a.wav");
    tree.File("songs/b.wav");
    tree.Dir("songs/sub");
    Start("songs");
    edit->log.clear();
    std::vector<int> told; // the selection at each change the file list raised
    Files().OnChange = [&](TObject*) { told.push_back(Files().ItemIndex()); };
    Files().UserSelect(1);
    EXPECT_EQ(edit->log, (std::vector<std::string>{"b.wav", "[all]"}));

    // Typed text changes nothing else and stays until another file is selected.
    Form1->Edit1->UserEdit("typed");
    EXPECT_EQ(Files().Mask(), "*.wav");
    EXPECT_EQ(Files().Items().Count(), 2);
    EXPECT_FALSE(Form1->Edit1->AllSelected());
    Files().UserSelect(1);
    EXPECT_EQ(Form1->Edit1->Text(), "typed");
    Files().UserSelect(0);
    EXPECT_EQ(Form1->Edit1->Text(), "a.wav");
    EXPECT_TRUE(Form1->Edit1->AllSelected());

    // A new directory clears the selection; a file added meanwhile shows only after another
    // directory and then this one are chosen, not by opening the chosen one again.
    tree.File("songs/c.wav");
    Open("songs");
    EXPECT_EQ(Files().Items().Count(), 2);
    EXPECT_EQ(Files().ItemIndex(), 0);
    Open("sub");
    EXPECT_EQ(Files().ItemIndex(), -1);
    EXPECT_EQ(Form1->Edit1->Text(), tree.Path("songs/sub"));
    EXPECT_FALSE(Form1->Edit1->AllSelected());
    Open("songs");
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    EXPECT_EQ(Files().ItemIndex(), -1);
    // Each report is raised as a change, and nothing else.
    EXPECT_EQ(told, (std::vector<int>{1, 0, -1, -1}));
}

TEST_F(FolderBrowser, ChoosingDrivesChangesToTheirRootsAndKeepsARefusedOneAsTheSelectorsDrive) {
    const std::string usb = tree.Path("usb"), missing = tree.Path("missing");
    testsupport::FakeVolumes volumes(MountLine("/", "ext4", "/dev/sda1") +
                                     MountLine(usb, "vfat", "/dev/sdb1") +
                                     MountLine(missing, "ext4", "/dev/sdc1"));
    // The removable volume is listed by its root alone, while the others get " []" appended.
    volumes.Removable = {"/dev/sdb1"};
    tree.File("music/m.wav");
    tree.File("usb/u1.wav");
    tree.File("usb/u2.wav");
    Start("music");
    // The order is by root path, not by mount table line: "missing" comes before "usb" although it
    // is mounted last. Its directory was never created, which is why changing to it is refused.
    EXPECT_EQ(Entries(Drives()), (std::vector<std::string>{"/ []", missing + " []", usb}));
    EXPECT_EQ(Drives().ItemIndex(), 0);
    EXPECT_EQ(Drives().Drive(), "/");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Form1->Edit1->Text(), "*.wav");

    const std::string usbEntry = usb, missingEntry = missing + " []";
    struct Step {
        std::string entry;
        std::string directory;
        int changes; // handler runs so far
    };
    // The counts are cumulative. A refused drive stays in the selector while the directory remains
    // on usb, so going back to usb in the fifth step needs no change, and the count stays at 2.
    const Step steps[] = {
        {usbEntry, usb, 1},     // another drive: the handler runs once
        {usbEntry, usb, 1},     // the drive already chosen: nothing
        {missingEntry, usb, 2}, // refused: the handler runs, the drive is kept
        {missingEntry, usb, 2}, // the refused drive again: nothing
        {usbEntry, usb, 2},     // the drive of the directory: only the selector changes
        {missingEntry, usb, 3}, // the refused drive after that: tried again
        {"/ []", "/", 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry);
        // Whether the handler ran in this step decides the checks below: either it reset AddIndex
        // and wrote the directory, or both AddIndex and the log are untouched.
        const int before = changes;
        ChooseDrive(step.entry);
        EXPECT_EQ(Drives().Items()[Drives().ItemIndex()], step.entry);
        EXPECT_EQ(Dirs().Directory(), step.directory);
        EXPECT_EQ(Cwd(), step.directory);
        EXPECT_EQ(changes, step.changes);
        if (changes > before) {
            EXPECT_EQ(AddIndex, 0);
            EXPECT_EQ(Form1->Edit1->Text(), step.directory);
        } else {
            EXPECT_EQ(AddIndex, 7);
            EXPECT_TRUE(edit->log.empty());
        }
        // Compares addresses, because the second step has the same values as the first. The loop
        // variable has to be a reference for this to work.
        if (&step == &steps[0]) {
            EXPECT_EQ(Files().ItemIndex(), -1);
            Files().UserSelect(1); // kept by every step that stays in this directory
        } else if (step.directory == usb) {
            EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"u1.wav", "u2.wav"}));
            EXPECT_EQ(Files().ItemIndex(), 1);
        }
    }
}

// A plain chroot whose root is no mount point: the start there is the ordinary one, on the root.
TEST_F(FolderBrowser, StartedInAChrootWhoseRootIsNoMountPointTheStartIsTheOrdinaryOne) {
    testsupport::FakeVolumes volumes(MountLine("/proc", "proc", "proc") +
                                     MountLine("/dev", "devtmpfs", "udev") +
                                     MountLine(tree.Path("tmp"), "tmpfs", "tmpfs"));
    tree.Dir("tmp");
    tree.File("music/w.wav");
    Start("music");
    EXPECT_EQ(Entries(Drives()), (std::vector<std::string>{"/ []", tree.Path("tmp") + " []"}));
    EXPECT_EQ(Drives().ItemIndex(), 0);
    EXPECT_EQ(Drives().Drive(), "/");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(AddIndex, 0);
    EXPECT_EQ(edit->log, (std::vector<std::string>{"*.wav", "[all]"}));
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"w.wav"}));

    ChooseDrive(tree.Path("tmp") + " []");
    EXPECT_EQ(Dirs().Directory(), tree.Path("tmp"));
    EXPECT_EQ(changes, 1);
}

// A start folder on a pseudo file system lies on the volume below it: the start is the ordinary
// one, with that drive shown.
TEST_F(FolderBrowser, StartedOnAPseudoMountTheStartIsTheOrdinaryOneOnTheVolumeBelow) {
    testsupport::FakeVolumes volumes(MountLine("/", "ext4", "/dev/sda1") +
                                     MountLine(tree.Path("vol"), "ext4", "/dev/sdb1") +
                                     MountLine(tree.Path("vol/pseudo"), "proc", "proc"));
    tree.File("vol/pseudo/dir/w.wav");
    Start("vol/pseudo/dir");
    EXPECT_EQ(Drives().Drive(), tree.Path("vol"));
    EXPECT_EQ(Drives().ItemIndex(), IndexOf(Drives(), tree.Path("vol") + " []"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(AddIndex, 0);
    EXPECT_EQ(edit->log, (std::vector<std::string>{"*.wav", "[all]"}));
    EXPECT_EQ(Dirs().Directory(), tree.Path("vol/pseudo/dir"));
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"w.wav"}));

    // Choosing a drive then changes to it.
    ChooseDrive("/ []");
    EXPECT_EQ(Dirs().Directory(), "/");
    EXPECT_EQ(changes, 1);
}

TEST_F(FolderBrowser, AFolderDeeperThanTheSystemsPathLimitIsReadAndItsFilesPlay) {
    const auto wave = testsupport::MakeWave({}, {1, 2, 3, 4});
    testsupport::DeepFolder deep(tree.Root());
    // Linux limits a path passed to a system call to 4096 bytes, so a folder this deep cannot be
    // reached by its absolute path in one call.
    ASSERT_GT(deep.Path().size(), 4900u);
    deep.File("b.wav", wave);
    deep.File("A.wav", wave);
    deep.Dir("sub");
    deep.File("sub/c.wav", wave);
    // "." stands for the deep folder, which has to be the current directory by now; the window
    // must still work out and show the full path.
    StartIn(".");

    EXPECT_EQ(Dirs().Directory(), deep.Path());
    std::vector<std::string> expected = {"/"};
    for (const auto& name : PathNames(deep.Path()))
        expected.push_back(name);
    expected.push_back("sub");
    EXPECT_EQ(Entries(Dirs()), expected);
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"A.wav", "b.wav"}));

    // Only b.wav is selected and played, yet one click on Button5 puts both listed files into
    // ListBox1, by full path.
    program.Select(Files(), 1);
    program.Click(Form1->Button1);
    program.Click(Form1->Button5);
    EXPECT_EQ(Entries(*Form1->ListBox1),
              (std::vector<std::string>{deep.Path() + "/A.wav", deep.Path() + "/b.wav"}));

    // Further down: the subfolder opens, its path in full; its files and the playlist's play.
    Open("sub");
    EXPECT_EQ(Dirs().Directory(), deep.Path() + "/sub");
    EXPECT_EQ(Form1->Edit1->Text(), deep.Path() + "/sub");
    EXPECT_EQ(Cwd(), deep.Path() + "/sub");
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"c.wav"}));
    program.Select(Files(), 0);
    program.Click(Form1->Button1);
    program.Select(*Form1->ListBox1, 0);
    program.Click(Form1->Button4);
    // The streamed message is evaluated only on failure, when there is a box to take the text
    // from.
    EXPECT_TRUE(program.host.boxes.empty()) << program.host.boxes.front();
    // The first sound starts with nothing to stop. The two later ones, c.wav and the first
    // playlist entry, each stop the one before.
    EXPECT_EQ(program.sound.calls,
              (std::vector<std::string>{"play", "stop", "play", "stop", "play"}));

    // And up again to a folder on the path.
    Open(deep.Name(deep.Levels() - 1));
    EXPECT_EQ(Dirs().Directory(), deep.Path());
    EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"A.wav", "b.wav"}));
}

TEST_F(FolderBrowser, StartedInARemovedFolderEveryEntryOpensAndTheSelectorShowsItsVolume) {
    testsupport::FakeVolumes volumes(MountLine("/", "ext4", "/dev/sda1") +
                                     MountLine(tree.Path("vol"), "ext4", "/dev/sdb1"));
    const std::string gone = tree.Dir("vol/music/gone");
    tree.File("vol/music/m.wav");
    for (const char* entry : {"/", "music", "vol"}) {
        SCOPED_TRACE(entry);
        // Each round makes the folder again, enters it and removes it, which leaves the process in
        // a directory that no longer has a name on the disk.
        tree.Dir("vol/music/gone");
        ASSERT_EQ(::chdir(gone.c_str()), 0);
        ASSERT_EQ(::rmdir(gone.c_str()), 0);
        changes = 0;
        edit.reset(); // it watched the window of the round before
        StartIn(".");
        EXPECT_EQ(Dirs().Directory(), gone);
        std::vector<std::string> expected = {"/"};
        // The removed folder is expected as the last and chosen entry all the same, with no
        // subdirectories and no files.
        for (const auto& name : PathNames(gone))
            expected.push_back(name);
        EXPECT_EQ(Entries(Dirs()), expected);
        EXPECT_EQ(Dirs().ItemIndex(), static_cast<int>(expected.size()) - 1);
        EXPECT_TRUE(Entries(Files()).empty());
        EXPECT_EQ(Drives().Drive(), tree.Path("vol"));
        EXPECT_EQ(Drives().ItemIndex(), IndexOf(Drives(), tree.Path("vol") + " []"));

        Open(entry);
        // entry is a plain character pointer, so it is wrapped in a string to compare the text
        // rather than addresses.
        const std::string target = entry == std::string("/")     ? "/"
                                   : entry == std::string("vol") ? tree.Path("vol")
                                                                 : tree.Path("vol/music");
        EXPECT_EQ(Dirs().Directory(), target);
        EXPECT_EQ(Cwd(), target);
        EXPECT_EQ(Form1->Edit1->Text(), target);
        EXPECT_EQ(changes, 1);
        if (target == tree.Path("vol/music")) {
            EXPECT_EQ(Entries(Files()), (std::vector<std::string>{"m.wav"}));
        }
    }
}

// The root entry opens the root also where the system cannot tell the current directory at all.
TEST_F(FolderBrowser, TheRootEntryOpensTheRootWhenTheCurrentDirectoryIsUnknown) {
    // Reports an empty current directory until a change succeeds, then passes on the real one.
    // Changes themselves go to the default service, so they take effect.
    struct Unknown final : platform::CurrentDirectory {
        bool Change(const std::string& path) override {
            if (!platform::CurrentDirectory::Default().Change(path)) return false;
            known = true;
            return true;
        }
        std::string Get() override {
            return known ? platform::CurrentDirectory::Default().Get() : "";
        }
        bool known = false;
    } unknown;
    const platform::Service<platform::CurrentDirectory>::Replace inPlace(unknown);
    tree.Enter();
    StartIn(".");
    // With no known directory the list holds nothing but the root.
    EXPECT_EQ(Entries(Dirs()), (std::vector<std::string>{"/"}));
    // Elsewhere opening the chosen directory does nothing. Here the root is the only entry, and
    // opening it must still lead to a real change.
    Open("/");
    EXPECT_EQ(Dirs().Directory(), "/");
    EXPECT_EQ(Form1->Edit1->Text(), "/");
}

} // namespace
