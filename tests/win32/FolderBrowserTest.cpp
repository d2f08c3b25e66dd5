#include "CurrentDirectory.h"
#include "HeadlessForm.h"
#include "WaveWriter.h"
#include "WinFolder.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::AnyOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing::StartsWith;
using testsupport::Entries;
using testsupport::IndexOf;

// The window on the drives of tests/win32/wine_drives.sh, started in a folder on c:.
class Win32FolderBrowser : public testing::Test {
protected:
    void SetUp() override { program.Start(folder.Root()); }
    void TearDown() override { program.Close(); }

    // The user picks the drive selector's entry that starts with the drive's letter and colon.
    void ChooseDrive(const std::string& root) {
        const auto entries = Entries(Drives());
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const std::string& e) { return e.rfind(root, 0) == 0; });
        ASSERT_NE(it, entries.end()) << "no drive " << root << ": run tests/win32/wine_drives.sh";
        AddIndex = 7;
        program.Select(Drives(), static_cast<int>(it - entries.begin()));
    }
    TDriveComboBox& Drives() { return *Form1->DriveComboBox1; }
    TDirectoryListBox& Dirs() { return *Form1->DirectoryListBox1; }

    win32test::WinFolder folder;
    testsupport::HeadlessForm program;
};

TEST_F(Win32FolderBrowser, ShowsEachDriveByItsKind) {
    const auto entries = Entries(Drives());
    EXPECT_THAT(entries, Contains("m: [tunes cd]"));
    EXPECT_THAT(entries, Contains("e: []")); // a CD drive without a medium
    EXPECT_THAT(entries, Contains("f: []"));
    EXPECT_THAT(entries, Contains("r:"));
    EXPECT_THAT(entries, Contains("t: [temp ram]"));
    EXPECT_THAT(entries, Contains(StartsWith("c: [")));
    // The network drive by its connection's name, or by its label when that cannot be read.
    EXPECT_THAT(entries, Contains(AnyOf(StartsWith("n: \\\\"), "n: [shared tunes]")));
    EXPECT_THAT(entries, Not(Contains(StartsWith("q:"))));
    // The working directory's drive is selected.
    ASSERT_GE(Drives().ItemIndex(), 0);
    EXPECT_THAT(entries[static_cast<std::size_t>(Drives().ItemIndex())], StartsWith("c: "));
    EXPECT_EQ(Form1->Edit1->Text(), "*.wav");
}

// A drive change goes where the system resolves the letter and a colon: the drive's root, spelt as
// the system reports it (Wine keeps the letter's case as it was asked).
TEST_F(Win32FolderBrowser, ChangesToADriveAndCopiesItsFilesAsFullPaths) {
    ChooseDrive("m:");
    const std::string m = Dirs().Directory();
    ASSERT_THAT(m, AnyOf("M:\\", "m:\\"));
    // A CD keeps no letter case in names: the directory list shows them in lower case.
    EXPECT_THAT(Entries(Dirs()), ElementsAre(m, "albums"));
    EXPECT_EQ(Dirs().ItemIndex(), 0);
    EXPECT_EQ(Form1->Edit1->Text(), m);
    EXPECT_EQ(AddIndex, 0);
    EXPECT_THAT(Entries(*Form1->FileListBox1), ElementsAre("LOUD.WAV", "x.wav"));
    program.Click(Form1->Button5);
    EXPECT_THAT(Entries(*Form1->ListBox1), ElementsAre(m + "LOUD.WAV", m + "x.wav"));

    // Down into a folder of another drive: one separator between the folder and each name.
    ChooseDrive("f:");
    const std::string f = Dirs().Directory();
    ASSERT_THAT(f, AnyOf("F:\\", "f:\\"));
    program.Open("Music");
    EXPECT_EQ(Dirs().Directory(), f + "Music");
    EXPECT_THAT(Entries(Dirs()), ElementsAre(f, "Music"));
    EXPECT_EQ(Form1->Edit1->Text(), f + "Music");
    program.Click(Form1->Button5);
    EXPECT_THAT(Entries(*Form1->ListBox1), ElementsAre(f + "Music\\f.wav", m + "x.wav"));

    // A playlist entry plays from its full path, whatever the current directory.
    program.Select(*Form1->ListBox1, 1);
    program.Click(Form1->Button4);
    EXPECT_TRUE(program.host.boxes.empty());
    EXPECT_THAT(program.sound.calls, ElementsAre("play"));
    EXPECT_EQ(program.sound.stream, "x.wav");
    // The root entry takes the list back to the drive's root.
    program.Open(f);
    EXPECT_EQ(Dirs().Directory(), f);
}

// A drive that is not ready: no message, the directory and the file list stay as they were, the
// handler runs, and the selector keeps the refused drive until another is chosen.
TEST_F(Win32FolderBrowser, ARefusedDriveChangeLeavesTheDirectory) {
    ChooseDrive("m:");
    const std::string m = Dirs().Directory();
    program.Select(*Form1->FileListBox1, 1);
    ChooseDrive("e:");
    EXPECT_TRUE(program.host.boxes.empty());
    EXPECT_EQ(Dirs().Directory(), m);
    EXPECT_EQ(platform::CurrentDirectory::Default().Get(), m);
    EXPECT_EQ(Form1->Edit1->Text(), m);
    EXPECT_EQ(AddIndex, 0);
    EXPECT_THAT(Entries(*Form1->FileListBox1), ElementsAre("LOUD.WAV", "x.wav"));
    EXPECT_EQ(Form1->FileListBox1->ItemIndex(), 1);
    EXPECT_EQ(Entries(Drives())[static_cast<std::size_t>(Drives().ItemIndex())], "e: []");
    // The same drive again does nothing; the drive of the directory only moves the selector.
    ChooseDrive("e:");
    EXPECT_EQ(AddIndex, 7);
    ChooseDrive("m:");
    EXPECT_EQ(AddIndex, 7);
    EXPECT_EQ(Dirs().Directory(), m);
    EXPECT_EQ(Entries(Drives())[static_cast<std::size_t>(Drives().ItemIndex())], "m: [tunes cd]");
}

// Cyrillic names on their way through the browser, the playlist and the load.
TEST_F(Win32FolderBrowser, CyrillicNamesRoundTrip) {
    const auto wave = testsupport::MakeWave({}, std::vector<std::uint8_t>(64, 0));
    folder.Dir("Музыка");
    folder.File("Музыка\\Песня.wav", std::string(wave.begin(), wave.end()));
    program.Start(folder.Root());
    program.Open("Музыка");
    const std::string music = folder.Path("Музыка");
    EXPECT_EQ(Dirs().Directory(), music);
    EXPECT_EQ(Form1->Edit1->Text(), music);
    EXPECT_THAT(Entries(*Form1->FileListBox1), ElementsAre("Песня.wav"));
    program.Select(*Form1->FileListBox1, 0);
    EXPECT_EQ(Form1->Edit1->Text(), "Песня.wav");
    program.Click(Form1->Button1);
    program.Click(Form1->Button5);
    EXPECT_THAT(Entries(*Form1->ListBox1), ElementsAre(music + "\\Песня.wav"));
    program.Select(*Form1->ListBox1, 0);
    program.Click(Form1->Button4);
    EXPECT_TRUE(program.host.boxes.empty());
    EXPECT_THAT(program.sound.calls, ElementsAre("play", "stop", "play"));
    EXPECT_EQ(program.sound.stream, "Песня.wav");
}

// Choosing the drive shown changes nothing: the handler does not run.
TEST_F(Win32FolderBrowser, ChoosingTheDriveShownChangesNothing) {
    const std::string before = Dirs().Directory();
    ChooseDrive("c:");
    EXPECT_EQ(Dirs().Directory(), before);
    EXPECT_EQ(AddIndex, 7);
}

} // namespace
