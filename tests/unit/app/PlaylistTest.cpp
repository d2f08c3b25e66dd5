#include "DirectorySearch.h"
#include "HeadlessForm.h"
#include "Paths.h"
#include "TempTree.h"
#include "WaveWriter.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testsupport::Entries;
using testsupport::IndexOf;

// Counts what a list tells its view about its selection.
struct SelectionWatch final : TControlView {
    explicit SelectionWatch(TControl& control) : control(control) { control.SetView(this); }
    ~SelectionWatch() override { control.SetView(nullptr); }
    void SelectionChanged() override { ++changes; }
    TControl& control;
    int changes = 0;
};

// The system's file search, reporting one wave file at the root of the tree's drive that does not
// stand there: a file list at the root without writing to it.
class SongAtTheRoot final : public platform::DirectorySearch {
public:
    std::vector<platform::FoundEntry> List(const std::string& directory) override {
        auto entries = platform::DirectorySearch::Default().List(directory);
        if (directory == root) entries.push_back({"song.wav", platform::EntryKind::File, {}});
        return entries;
    }

    std::string root;

private:
    platform::Service<platform::DirectorySearch>::Replace replace_{*this};
};

// The program in a temporary tree whose subdirectories it visits, started at the tree's root once
// the tree is made (the lists do not follow directories created later).
class Playlist : public testing::Test {
protected:
    void Start() { program.Start(tree.Root()); }

    void MakeFiles(std::initializer_list<const char*> relatives) {
        for (const char* relative : relatives)
            tree.File(relative);
    }
    // A wave file whose image tells it apart from the others: count data bytes of value count.
    std::vector<std::uint8_t> MakeWave(const std::string& relative, std::uint8_t count) {
        const auto image = testsupport::MakeWave({}, std::vector<std::uint8_t>(count, count));
        tree.File(relative, std::string(image.begin(), image.end()));
        return image;
    }
    // Opens directory-list entries as the user would: up to the tree's root (nothing happens
    // when it is the chosen directory already), then down into the subdirectory.
    void Go(const std::string& subdirectory) {
        program.Open(std::filesystem::path(tree.Root()).filename().string());
        program.Open(subdirectory);
        ASSERT_EQ(Form1->DirectoryListBox1->Directory(), tree.Path(subdirectory));
    }
    std::vector<std::string> Paths(const std::vector<const char*>& relatives) const {
        std::vector<std::string> paths;
        for (const char* relative : relatives)
            paths.push_back(tree.Path(relative));
        return paths;
    }
    // The image the wave player holds; the sound service is playing it.
    std::vector<std::uint8_t> Played() const {
        const TLMDWave& wave = Form1->LMDWaveComp1->Wave();
        EXPECT_EQ(program.sound.playing, wave.Data());
        return {wave.Data(), wave.Data() + wave.Size()};
    }
    TListBox& List() { return *Form1->ListBox1; }

    testsupport::TempTree tree;
    testsupport::HeadlessForm program;
};

TEST_F(Playlist, AClickCopiesTheFileListFromAddIndexAndADirectoryChangeWritesFromTheTop) {
    MakeFiles({"music/a.wav", "music/b.wav", "music/c.wav", "other/x.wav", "other/y.wav",
               "five/p.wav", "five/q.wav", "five/r.wav", "five/s.wav", "five/t.wav",
               "empty/notes.txt"});
    Start();
    const std::vector<const char*> five = {"five/p.wav", "five/q.wav", "five/r.wav", "five/s.wav",
                                           "five/t.wav"};
    struct Step {
        const char* directory; // opened before the click; null: the click is in the same one
        std::vector<const char*> playlist;
        int addIndex;
    };
    const Step steps[] = {
        {"music", {"music/a.wav", "music/b.wav", "music/c.wav"}, 3},
        {nullptr, {"music/a.wav", "music/b.wav", "music/c.wav"}, 3},
        {"other", {"other/x.wav", "other/y.wav", "music/c.wav"}, 2},
        {"five", five, 5},
        {"empty", five, 0},
        {"music", {"music/a.wav", "music/b.wav", "music/c.wav", "five/s.wav", "five/t.wav"}, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.directory ? step.directory : "same directory");
        if (step.directory) {
            Go(step.directory);
            EXPECT_EQ(AddIndex, 0);
        }
        program.Click(Form1->Button5);
        EXPECT_EQ(Entries(List()), Paths(step.playlist));
        EXPECT_EQ(AddIndex, step.addIndex);
    }
    EXPECT_TRUE(program.host.boxes.empty());
}

TEST_F(Playlist, AtTheRootAnEntryIsTheRootFollowedDirectlyByTheName) {
    SongAtTheRoot search;
    search.root = platform::PathRoot(tree.Root()); // "/", or the drive's as "C:\"
    Start();
    program.Open(search.root);
    ASSERT_EQ(Form1->DirectoryListBox1->Directory(), search.root);
    std::vector<std::string> expected;
    for (const auto& name : Entries(*Form1->FileListBox1))
        expected.push_back(search.root + name);
    ASSERT_NE(std::find(expected.begin(), expected.end(), search.root + "song.wav"),
              expected.end());
    program.Click(Form1->Button5);
    EXPECT_EQ(Entries(List()), expected);
}

TEST_F(Playlist, AWriteKeepsTheSelectedPositionAndRaisesNoEvent) {
    MakeFiles({"five/p.wav", "five/q.wav", "five/r.wav", "five/s.wav", "five/t.wav", "other/x.wav",
               "other/y.wav", "seven/1.wav", "seven/2.wav", "seven/3.wav", "seven/4.wav",
               "seven/5.wav", "seven/6.wav", "seven/7.wav"});
    struct Case {
        int selected;          // before the second click; -1: none
        const char* directory; // of the second click
        const char* shown;     // the selected entry afterwards
    };
    const Case cases[] = {
        {1, "other", "other/y.wav"}, // replaced: still selected, with the new text
        {4, "other", "five/t.wav"},  // beyond what the click writes
        {-1, "seven", nullptr},      // none, also when entries are appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Start();
        SelectionWatch watch(List());
        // The file list's selection and what was typed into Edit1 play no part.
        Go("five");
        program.Select(*Form1->FileListBox1, 2);
        program.Dispatch([] { Form1->Edit1->UserEdit("typed.wav"); });
        program.Click(Form1->Button5);
        EXPECT_EQ(Entries(List()),
                  Paths({"five/p.wav", "five/q.wav", "five/r.wav", "five/s.wav", "five/t.wav"}));
        EXPECT_EQ(List().ItemIndex(), -1);
        EXPECT_EQ(Form1->FileListBox1->ItemIndex(), 2);
        EXPECT_EQ(Form1->Edit1->Text(), "typed.wav");
        EXPECT_EQ(watch.changes, 0);

        if (c.selected >= 0) program.Select(List(), c.selected);
        watch.changes = 0;
        Go(c.directory);
        program.Click(Form1->Button5);
        EXPECT_EQ(List().ItemIndex(), c.selected);
        if (c.shown) {
            EXPECT_EQ(List().Items()[c.selected], tree.Path(c.shown));
        }
        EXPECT_EQ(watch.changes, 0);
        EXPECT_TRUE(program.sound.calls.empty());
        EXPECT_TRUE(program.host.boxes.empty());
    }
}

TEST_F(Playlist, ARefusedInsertionEndsTheClickAtThatEntryAndKeepsWhatWasWritten) {
    MakeFiles({"music/a.wav", "music/b.wav", "music/c.wav", "other/x.wav", "other/y.wav"});
    Start();
    Go("music");
    List().Items().SetCapacity(2);
    program.Click(Form1->Button5);
    EXPECT_EQ(program.host.boxes, std::vector<std::string>{"Unable to insert a line."});
    EXPECT_EQ(Entries(List()), Paths({"music/a.wav", "music/b.wav"}));
    EXPECT_EQ(AddIndex, 2);

    // Another click is refused at the same entry, by the error the handler raises.
    try {
        Form1->Button5Click(Form1->Button5);
        ADD_FAILURE() << "the insertion was taken";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), "Unable to insert a line");
    }
    EXPECT_EQ(Entries(List()), Paths({"music/a.wav", "music/b.wav"}));
    EXPECT_EQ(AddIndex, 2);

    // Replacing takes no room.
    Go("other");
    program.Click(Form1->Button5);
    EXPECT_EQ(Entries(List()), Paths({"other/x.wav", "other/y.wav"}));
    EXPECT_EQ(AddIndex, 2);
    EXPECT_EQ(program.host.boxes.size(), 1u);
}

TEST_F(Playlist, AnEntryPlaysTheFileItNamesAfterItsDirectoryWasLeft) {
    const std::vector<std::uint8_t> images[] = {MakeWave("music/a.wav", 1),
                                                MakeWave("music/b.wav", 2)};
    MakeWave("other/a.wav", 3); // what the bare name opens there
    Start();
    Go("music");
    program.Click(Form1->Button5);
    Go("other");
    for (int entry : {0, 1}) {
        SCOPED_TRACE(entry);
        program.Select(List(), entry);
        program.Click(Form1->Button4);
        EXPECT_EQ(Played(), images[entry]);
    }
    EXPECT_TRUE(program.host.boxes.empty());
}

#ifndef _WIN32 // names on Windows are UTF-16, which every name converts to and from
TEST_F(Playlist, ANameThatIsNotUtf8IsCopiedAndOpenedAsItsBytes) {
    const std::string raw = "raw/\xff\xfe.wav";
    const auto image = MakeWave(raw, 1);
    MakeWave("raw/\xef\xbf\xbd\xef\xbf\xbd.wav", 2); // the name a lossy decoding of it gives
    Start();
    Go("raw");
    program.Click(Form1->Button5);
    EXPECT_EQ(List().Items().Count(), 2);
    const int entry = IndexOf(List(), tree.Path(raw));
    ASSERT_GE(entry, 0);
    program.Select(List(), entry);
    program.Click(Form1->Button4);
    EXPECT_EQ(Played(), image);
    EXPECT_TRUE(program.host.boxes.empty());
}
#endif

} // namespace
