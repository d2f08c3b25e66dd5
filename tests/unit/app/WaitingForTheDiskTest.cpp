// The program's questions to the file system all go through the waiting that keeps a window alive
// while the disk is slow, and a window drawn during any such wait finds each list as it stood
// before a reading or after it, never half-way.
#include "CurrentDirectory.h"
#include "DirectorySearch.h"
#include "FileReader.h"
#include "HeadlessForm.h"
#include "TempTree.h"
#include "Waiting.h"
#include "WaveWriter.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using headless::Entries;
using headless::IndexOf;

// What the window would draw.
struct Drawn {
    std::vector<std::string> dirs, files, playlist;
    int dir = -1, file = -1;
    bool operator<(const Drawn& o) const {
        return std::tie(dirs, files, playlist, dir, file) <
               std::tie(o.dirs, o.files, o.playlist, o.dir, o.file);
    }
};

Drawn Draw() {
    return {Entries(*Form1->DirectoryListBox1), Entries(*Form1->FileListBox1),
            Entries(*Form1->ListBox1), Form1->DirectoryListBox1->ItemIndex(),
            Form1->FileListBox1->ItemIndex()};
}

// Runs each call where it is asked for, after looking at the window as it would be drawn now.
struct WatchingWait final : platform::Waiting {
    void Run(const std::function<void()>& call) override {
        if (Form1 && watching) seen.push_back(Draw());
        ++depth;
        call();
        --depth;
    }
    bool Inside() const { return depth > 0; }
    bool watching = false;
    int depth = 0;
    std::vector<Drawn> seen;
};

WatchingWait wait;

// The system services, each asserting that it is asked from inside a wait.
struct CheckedCwd final : platform::CurrentDirectory {
    bool Change(const std::string& path) override {
        EXPECT_TRUE(wait.Inside()) << "change to " << path;
        return Default().Change(path);
    }
    std::string Get() override {
        EXPECT_TRUE(wait.Inside()) << "current directory";
        return Default().Get();
    }
} cwd;

struct CheckedSearch final : platform::DirectorySearch {
    std::vector<std::string> Find(const std::string& directory, const std::string& pattern,
                                  platform::EntryKind kind) override {
        EXPECT_TRUE(wait.Inside()) << "reading " << directory;
        return Default().Find(directory, pattern, kind);
    }
} search;

struct CheckedFiles final : platform::FileReader {
    Handle Open(const std::string& name) override {
        EXPECT_TRUE(wait.Inside()) << "open " << name;
        return Default().Open(name);
    }
    std::int64_t Size(Handle file) override {
        EXPECT_TRUE(wait.Inside()) << "size";
        return Default().Size(file);
    }
    std::int64_t Read(Handle file, void* buffer, std::int64_t count) override {
        EXPECT_TRUE(wait.Inside()) << "read";
        return Default().Read(file, buffer, count);
    }
    void Close(Handle file) override {
        EXPECT_TRUE(wait.Inside()) << "close";
        Default().Close(file);
    }
} files;

TEST(WaitingForTheDisk, EveryQuestionWaitsAndAWindowDrawnMeanwhileSeesWholeReadings) {
    const platform::Service<platform::Waiting>::Replace waiting(wait);
    const platform::Service<platform::CurrentDirectory>::Replace cwdInPlace(cwd);
    const platform::Service<platform::DirectorySearch>::Replace searchInPlace(search);
    const platform::Service<platform::FileReader>::Replace filesInPlace(files);
    testtree::TempTree tree;
    const auto wave = wavetest::MakeWave({}, {1, 2, 3, 4});
    tree.Dir("top/sub/deeper");
    for (const char* name : {"top/a.wav", "top/b.wav", "top/sub/c.wav", "top/sub/d.wav"})
        wavetest::WriteFile(tree.Path(name), wave);
    headless::HeadlessForm program;
    ASSERT_NO_FATAL_FAILURE(program.Start(tree.Path("top")));

    // Each command: what the window showed before and after it; every wait saw one of those.
    const auto command = [&](const std::function<void()>& run, bool asksTheDisk = true) {
        const Drawn before = Draw();
        wait.seen.clear();
        wait.watching = true;
        run();
        wait.watching = false;
        const Drawn after = Draw();
        EXPECT_EQ(!wait.seen.empty(), asksTheDisk);
        for (const Drawn& seen : wait.seen) {
            EXPECT_TRUE(seen.dirs == before.dirs || seen.dirs == after.dirs);
            EXPECT_TRUE(seen.files == before.files || seen.files == after.files);
            EXPECT_TRUE(seen.dir < static_cast<int>(seen.dirs.size()));
            EXPECT_TRUE(seen.file < static_cast<int>(seen.files.size()));
        }
    };
    command([&] { program.Open("sub"); });
    EXPECT_EQ(Entries(*Form1->FileListBox1), (std::vector<std::string>{"c.wav", "d.wav"}));
    command([&] { program.Open("deeper"); });
    command([&] { program.Open("top"); });
    command([&] { program.Click(Form1->Button5); }, false);
    command([&] {
        program.Select(*Form1->FileListBox1, 1);
        program.Click(Form1->Button1);
    });
    command([&] {
        program.Select(*Form1->ListBox1, 0);
        program.Click(Form1->Button4);
    });
    EXPECT_TRUE(program.host.boxes.empty());
    EXPECT_EQ(program.sound.calls, (std::vector<std::string>{"play", "stop", "play"}));
}

} // namespace
