#include "CurrentDirectory.h"
#include "WinFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using win32test::WinFolder;

platform::CurrentDirectory& Cwd() {
    return platform::CurrentDirectory::Default();
}

// Each target, given as a path of the folder, is entered and read back as the system spells it.
TEST(Win32CurrentDirectory, ChangesAndReadsBackAnyName) {
    WinFolder folder;
    struct Case {
        const char* made;
        const char* asked;
    };
    for (const Case c : {Case{"Music", "Music"}, Case{"Музыка", "Музыка"},
                         Case{"Старые песни", "Старые песни\\"}, Case{"Tunes", "tunes"}}) {
        SCOPED_TRACE(c.asked);
        const std::string made = folder.Dir(c.made);
        ASSERT_TRUE(Cwd().Change(folder.Path(c.asked)));
        // The system keeps a trailing separator out and the case as asked on this volume.
        std::string expected = folder.Path(c.asked);
        if (expected.back() == '\\') expected.pop_back();
        EXPECT_EQ(Cwd().Get(), expected);
        // Relative to it, the way back up.
        ASSERT_TRUE(Cwd().Change(".."));
        EXPECT_EQ(Cwd().Get(), folder.Root());
    }
}

// A directory whose path is longer than the system's usual limit (MAX_PATH), where Wine lets a
// process go, is read back whole.
TEST(Win32CurrentDirectory, ReadsBackAPathOfAnyLength) {
    WinFolder folder;
    std::string relative;
    for (const char letter : {'a', 'b', 'c', 'd'}) {
        relative += (relative.empty() ? "" : "\\") + std::string(80, letter);
        folder.Dir(relative);
    }
    const std::string deep = folder.Path(relative);
    ASSERT_GT(deep.size(), 300u);
    ASSERT_TRUE(Cwd().Change(deep));
    EXPECT_EQ(Cwd().Get(), deep);
}

TEST(Win32CurrentDirectory, RefusedChangeLeavesItAsItWas) {
    WinFolder folder;
    const std::string file = folder.File("x.wav", "RIFF");
    ASSERT_TRUE(Cwd().Change(folder.Root()));
    for (const std::string& target :
         {folder.Path("missing"), file, std::string(), std::string("bad\xff name"),
          folder.Root() + std::string("\0..", 3)}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(Cwd().Change(target));
        EXPECT_EQ(Cwd().Get(), folder.Root());
    }
}

// A drive letter and a colon: the system's directory on that drive, here its root, since the
// process never had one there.
TEST(Win32CurrentDirectory, DriveAloneGoesToTheDrivesDirectory) {
    WinFolder folder;
    ASSERT_TRUE(Cwd().Change(folder.Root()));
    ASSERT_TRUE(Cwd().Change("m:")) << "drive m: missing: run tests/win32/wine_drives.sh";
    // As the system reports it: Wine keeps the letter's case as asked.
    EXPECT_THAT(Cwd().Get(), testing::AnyOf("M:\\", "m:\\"));
    ASSERT_TRUE(Cwd().Change("M:\\Albums"));
    EXPECT_EQ(Cwd().Get(), "M:\\Albums");
}

} // namespace
