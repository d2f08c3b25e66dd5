#include "Volumes.h"
#include "VolumeCase.h"
#include "WinFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <windows.h>

namespace {

using platform::Volume;
using platform::VolumeKind;

std::optional<Volume> Find(const std::vector<Volume>& volumes, const std::string& root) {
    const auto it = std::find_if(volumes.begin(), volumes.end(),
                                 [&](const Volume& volume) { return volume.Root == root; });
    if (it == volumes.end()) return std::nullopt;
    return *it;
}

// The drives of tests/win32/wine_drives.sh, and Wine's own c: and z:.
TEST(Win32Volumes, ListsTheDrivesWithTheirKindsAndLabels) {
    const auto volumes = platform::ListVolumes();
    struct Case {
        const char* root;
        VolumeKind kind;
        const char* label; // null: whatever Wine gives its own drive
        bool preserving;   // the CD's file system keeps no letter case
    };
    const Case cases[] = {
        {"c:", VolumeKind::Fixed, nullptr, true},     {"f:", VolumeKind::Fixed, "", true},
        {"m:", VolumeKind::CDRom, "Tunes CD", false}, {"r:", VolumeKind::Removable, "", true},
        {"t:", VolumeKind::Ram, "Temp RAM", true},    {"z:", VolumeKind::Fixed, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        const auto volume = Find(volumes, c.root);
        ASSERT_TRUE(volume) << "missing: run tests/win32/wine_drives.sh";
        EXPECT_EQ(volume->Kind, c.kind);
        if (c.label) {
            EXPECT_EQ(volume->Label, c.label);
        }
        EXPECT_TRUE(volume->RemoteName.empty());
        // None of Wine's drives tells names apart by letter case, as none of Windows' own does.
        EXPECT_EQ(volume->Case.Preserving, c.preserving);
        EXPECT_FALSE(volume->Case.Sensitive);
    }
    // A network drive: its connection's name, or its label when there is none to read.
    const auto network = Find(volumes, "n:");
    ASSERT_TRUE(network);
    EXPECT_EQ(network->Kind, VolumeKind::Remote);
    if (network->RemoteName.empty()) {
        EXPECT_EQ(network->Label, "Shared Tunes");
    }
    // A CD drive without a medium is there, without a label.
    const auto empty = Find(volumes, "e:");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Kind, VolumeKind::CDRom);
    EXPECT_EQ(empty->Label, "");
    // A letter whose folder is missing, of no kind, has no root: no entry.
    EXPECT_FALSE(Find(volumes, "q:"));
    // By letter, each once.
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const auto& a, const auto& b) { return a.Root < b.Root; }));
    EXPECT_EQ(std::adjacent_find(volumes.begin(), volumes.end(),
                                 [](const auto& a, const auto& b) { return a.Root == b.Root; }),
              volumes.end());
}

// The critical-error prompts are off only while labels are read: the process's mode is the same
// afterwards, whatever it was.
TEST(Win32Volumes, PutsTheProcesssErrorModeBack) {
    const UINT saved = GetErrorMode();
    for (const UINT mode : {0u, static_cast<UINT>(SEM_NOGPFAULTERRORBOX),
                            static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)}) {
        SetErrorMode(mode);
        platform::ListVolumes();
        EXPECT_EQ(GetErrorMode(), mode);
    }
    SetErrorMode(saved);
}

TEST(Win32Volumes, TellsWhatHoldsAPath) {
    struct Case {
        const char* path;
        std::optional<std::string> root;
        bool preserving;
    };
    const Case cases[] = {
        {"M:\\Albums", "m:", false},
        {"m:\\", "m:", false},
        {"C:\\windows", "c:", true},
        {"F:", "f:", true},
        {"f:/Music", "f:", true},
        // No drive letter: a network path, and one that has no root of its own.
        {"\\\\server\\share\\music", std::nullopt, true},
        {"\\music", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto volume = platform::VolumeOfPath(c.path);
        EXPECT_EQ(volume.Root, c.root);
        EXPECT_EQ(volume.Case.Preserving, c.preserving);
        EXPECT_FALSE(volume.Case.Sensitive);
    }
}

// Names are compared without regard to case on every volume, as the system compares them, NTFS's
// "case-sensitive search" flag and all; they are shown as stored where the volume keeps case.
TEST(Win32Volumes, NamesAreComparedAsTheSystemComparesThem) {
    struct Case {
        const char* fileSystem;
        DWORD flags;
        bool preserving;
    };
    const Case cases[] = {
        {"NTFS",
         FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
             FILE_PERSISTENT_ACLS,
         true},
        {"FAT32", FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK, true},
        {"CDFS", FILE_READ_ONLY_VOLUME, false},
    };
    for (const Case& c : cases) {
        const platform::CaseFlags flags = platform::win32::CaseOfVolume(c.flags);
        EXPECT_EQ(flags.Preserving, c.preserving) << c.fileSystem;
        EXPECT_FALSE(flags.Sensitive) << c.fileSystem;
    }
}

} // namespace
