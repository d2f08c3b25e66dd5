#include "CurrentDirectory.h"
#include "FoundNames.h"
#include "TempTree.h"

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::EntryKind;

std::vector<std::string> Find(const std::string& dir, const char* pattern, EntryKind kind) {
    auto names = testsupport::FoundNames(dir, pattern, kind);
    std::sort(names.begin(), names.end());
    return names;
}

// Wave files of every letter case, a hidden one, a directory and a FIFO named like wave files,
// a name that is not UTF-8, links to a file, to a directory and to nothing.
class Search : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.wav", "B.WAV", "c.Wav", ".hidden.wav", "notes.txt",
                                 "\xff\xfe.wav", "sub/inner.wav"})
            tree.File(name);
        tree.Dir("x.wav");
        tree.Dir(".git");
        ASSERT_EQ(::mkfifo(tree.Path("y.wav").c_str(), 0600), 0);
        namespace fs = std::filesystem;
        fs::create_symlink("a.wav", tree.Path("link.wav"));
        fs::create_symlink("gone", tree.Path("dead.wav"));
        fs::create_symlink("sub", tree.Path("sublink"));
    }
    testsupport::TempTree tree;
};

TEST_F(Search, FindsRegularFilesAndLinksToThemMatchingWithoutRegardToCase) {
    const std::vector<std::string> expected = {"B.WAV", "a.wav", "c.Wav", "link.wav",
                                               "\xff\xfe.wav"};
    EXPECT_EQ(Find(tree.Root(), "*.wav", EntryKind::File), expected);
    // A UTF-8 locale must not hide names that are not UTF-8.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8")) {
        EXPECT_EQ(Find(tree.Root(), "*.wav", EntryKind::File), expected);
        std::setlocale(LC_ALL, previous.c_str());
    }
}

TEST_F(Search, FindsVisibleDirectoriesAndLinksToThem) {
    EXPECT_EQ(Find(tree.Root(), "*", EntryKind::Directory),
              (std::vector<std::string>{"sub", "sublink", "x.wav"}));
}

TEST_F(Search, FindsNothingInADirectoryThatCannotBeRead) {
    EXPECT_TRUE(Find(tree.Path("missing"), "*", EntryKind::File).empty());
    EXPECT_TRUE(Find(tree.Path("a.wav"), "*", EntryKind::Directory).empty());
}

TEST(CurrentDirectory, ChangesAndReportsOrStaysWhereItWasWhenRefused) {
    testsupport::TempTree tree;
    auto& cwd = platform::CurrentDirectory::Default();
    ASSERT_TRUE(cwd.Change(tree.Dir("a b/ü")));
    EXPECT_EQ(cwd.Get(), tree.Path("a b/ü"));
    EXPECT_FALSE(cwd.Change(tree.Path("missing")));
    EXPECT_FALSE(cwd.Change(tree.File("file")));
    EXPECT_EQ(cwd.Get(), tree.Path("a b/ü"));
    // A removed current directory is reported by the path it had, and can be left.
    ASSERT_TRUE(cwd.Change(tree.Dir("doomed (deleted)")));
    std::filesystem::remove(tree.Path("doomed (deleted)"));
    EXPECT_EQ(cwd.Get(), tree.Path("doomed (deleted)"));
    EXPECT_FALSE(cwd.Change(tree.Path("doomed (deleted)")));
    ASSERT_TRUE(cwd.Change(tree.Path("a b")));
    EXPECT_EQ(cwd.Get(), tree.Path("a b"));
}

} // namespace
