/*
 * Checks the directory search against real files and folders on a Windows or Wine file system. The
 * fixture fills a WinFolder with entries of different names, kinds and attributes; each test then
 * searches through Find and compares the names in any order. Expected names are either written out
 * or taken from the system's own FindFirstFileW search. The last test stands outside the fixture
 * and needs a drive m: set up beforehand.
 */
#include "FoundNames.h"
#include "WideText.h"
#include "WinFolder.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using platform::EntryKind;
using testing::UnorderedElementsAreArray;
using win32test::WinFolder;

std::vector<std::string> Find(const std::string& directory, const std::string& pattern,
                              EntryKind kind) {
    return testsupport::FoundNames(directory, pattern, kind);
}

// Entries with the attributes the system keeps for them, and which of them each search finds.
class Win32DirectorySearch : public testing::Test {
protected:
    // Runs before each test on a new fixture object, so a test may add files of its own without
    // disturbing the others. Read-only and archive entries are meant to be found, hidden and
    // system ones not. The file "wav" has no dot and the directory "x.wav" looks like a wave,
    // which tells matching by name from choosing by kind.
    void SetUp() override {
        folder.File("a.wav");
        folder.File("LOUD.WAV");
        folder.File("Mixed.Wav");
        folder.File("Песня.wav");
        folder.File("old.wav", "", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        folder.File("hidden.wav", "", FILE_ATTRIBUTE_HIDDEN);
        folder.File("system.wav", "", FILE_ATTRIBUTE_SYSTEM);
        folder.File("both.wav", "", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        folder.File("notes.txt");
        folder.File("wav");
        folder.Dir("x.wav");
        folder.Dir("Albums");
        folder.Dir("Альбомы");
        folder.Dir("Hidden", FILE_ATTRIBUTE_HIDDEN);
        folder.Dir("System", FILE_ATTRIBUTE_SYSTEM);
        folder.Dir("Kept", FILE_ATTRIBUTE_READONLY);
    }
    WinFolder folder;
};

TEST_F(Win32DirectorySearch, FindsByTheSystemsMatchAndAttributes) {
    struct Case {
        const char* pattern;
        EntryKind kind;
        std::vector<std::string> found;
    };
    // Case does not matter, in Cyrillic either. Of the ten files "*" gives seven, leaving out
    // hidden.wav, system.wav and both.wav; of the six directories it gives four, without "." and
    // "..".
    const std::vector<Case> cases = {
        {"*.wav", EntryKind::File, {"a.wav", "LOUD.WAV", "Mixed.Wav", "Песня.wav", "old.wav"}},
        {"*.WAV", EntryKind::File, {"a.wav", "LOUD.WAV", "Mixed.Wav", "Песня.wav", "old.wav"}},
        {"*",
         EntryKind::File,
         {"a.wav", "LOUD.WAV", "Mixed.Wav", "Песня.wav", "old.wav", "notes.txt", "wav"}},
        {"?.wav", EntryKind::File, {"a.wav"}},
        {"*.wav", EntryKind::Directory, {"x.wav"}},
        {"*", EntryKind::Directory, {"x.wav", "Albums", "Альбомы", "Kept"}},
        {"альбомы", EntryKind::Directory, {"Альбомы"}},
        {"*.mp3", EntryKind::File, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_THAT(Find(folder.Root(), c.pattern, c.kind), UnorderedElementsAreArray(c.found));
    }
}

// One reading serves every pattern: the names it matches are those the system's own search for
// the pattern finds, short names (a long extension that begins with the pattern's) included.
TEST_F(Win32DirectorySearch, MatchesNamesAsTheSystemsOwnSearch) {
    // Adds names on which matching rules can differ: extensions longer than three letters, several
    // dots, nothing before the dot, and letters such as ß and dotless ı whose upper case is
    // special.
    for (const char* name : {"clip.wave", "x.y.wav", "UPPER.WAVX", "Äpfel.wav", "straße.WAV",
                             ".wav", "a.b.c", "ab", "Ünï cödé.wa", "cyrillic.wаv", "ı.wav"})
        folder.File(name);
    for (const char* pattern :
         {"*.wav", "*.WAV", "?.wav", "*", "*.*", "a*", "*a*", "??", "*.wa?", "ä*", "STRASSE.wav",
          "*Ё*", "*.wav*", "x*y*", "*b", "*ı.WAV", "*I.wav"}) {
        SCOPED_TRACE(pattern);
        std::vector<std::string> system;
        WIN32_FIND_DATAW entry{};
        const std::wstring query = platform::win32::ShownWide(folder.Root() + "\\" + pattern);
        const HANDLE search = FindFirstFileW(query.c_str(), &entry);
        // No match gives an invalid handle; the list then stays empty and Find has to come back
        // empty too.
        if (search != INVALID_HANDLE_VALUE) {
            // FindFirstFileW has already filled in the first entry, so it is taken before asking
            // for the next.
            do {
                // The system's search also reports directories, hidden and system entries. They
                // are dropped here, as Find leaves them out for files: "*" would otherwise bring
                // in the directory x.wav.
                const bool file = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
                if (file &&
                    !(entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
                    system.push_back(platform::win32::TypedUtf8(entry.cFileName));
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        EXPECT_THAT(Find(folder.Root(), pattern, EntryKind::File),
                    UnorderedElementsAreArray(system));
    }
}

TEST_F(Win32DirectorySearch, TakesTheDirectoryWithOrWithoutASeparatorAtItsEnd) {
    const std::vector<std::string> files = {"a.wav", "LOUD.WAV", "Mixed.Wav", "Песня.wav",
                                            "old.wav"};
    for (const std::string& directory :
         {folder.Root(), folder.Root() + "\\", folder.Root() + "/"}) {
        SCOPED_TRACE(directory);
        EXPECT_THAT(Find(directory, "*.wav", EntryKind::File), UnorderedElementsAreArray(files));
    }
}

TEST_F(Win32DirectorySearch, FindsNothingWhereThereIsNothingToRead) {
    const std::string file = folder.Path("a.wav");
    // The last name carries an embedded NUL, hence the explicit length 2. Cut at the NUL it would
    // be the folder itself and its files would be found, so it has to be refused whole. The empty
    // name must not stand for the current directory.
    for (const std::string& directory :
         {folder.Path("missing"), file, std::string(), std::string("bad\xff"),
          folder.Root() + std::string("\0x", 2)}) {
        SCOPED_TRACE(directory);
        EXPECT_TRUE(Find(directory, "*", EntryKind::File).empty());
        EXPECT_TRUE(Find(directory, "*", EntryKind::Directory).empty());
    }
    // The directory can be read here, but an empty pattern matches no name.
    EXPECT_TRUE(Find(folder.Root(), "", EntryKind::File).empty());
}

// The root of a drive, whose path ends in its separator; its label file is hidden.
TEST(Win32DirectorySearchOnDrives, ReadsADrivesRoot) {
    EXPECT_THAT(Find("M:\\", "*", EntryKind::File),
                UnorderedElementsAreArray({"x.wav", "LOUD.WAV"}))
        << "drive m: missing: run tests/win32/wine_drives.sh";
    // The drive letter is given in lower case this time and has to reach the same root.
    EXPECT_THAT(Find("m:\\", "*", EntryKind::Directory), UnorderedElementsAreArray({"Albums"}));
}

} // namespace
