// How a Windows volume treats the letter case of names, from the flags its file system reports.
#pragma once

#include "Volumes.h"

#include <windows.h>

namespace platform::win32 {

// Thread: any. The system compares names without regard to case on every volume: NTFS reports
// FILE_CASE_SENSITIVE_SEARCH, yet the system's own look-ups there ignore case. Names are shown as
// stored where the volume preserves case.
inline CaseFlags CaseOfVolume(DWORD flags) {
    return {(flags & FILE_CASE_PRESERVED_NAMES) != 0, false};
}

} // namespace platform::win32
