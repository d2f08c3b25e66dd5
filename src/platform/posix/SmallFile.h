// The machine's own small files and folders (/proc, /sys, /dev, the control groups), read through
// platform::posix::WaitFor: inside a container any of them may lie on a FUSE file system whose
// server never answers, and a window must stay drawn and closable meanwhile.
#pragma once

#include <cstddef>
#include <dirent.h>
#include <functional>
#include <optional>
#include <string>

namespace platform::posix {

// Enough for any file of one value or a few lines.
inline constexpr std::size_t SmallFileLimit = std::size_t{64} << 10;
// The mount table has a line a mount, and a container host may have thousands.
inline constexpr std::size_t MountTableLimit = std::size_t{4} << 20;

// Thread: the main thread (it waits through the main thread's SystemCalls).
// The first limit bytes of a file; nothing when it is missing, cannot be read, or is not a
// regular file (a FIFO would block the read). Files in /proc and /sys say they are empty, so the
// file is read to its end, not to the size it reports.
std::optional<std::string> ReadSmallFile(const std::string& path,
                                         std::size_t limit = SmallFileLimit);

// Thread: the main thread (it waits through the main thread's SystemCalls).
// The process's mount table (/proc/self/mountinfo below root: "" but in tests).
std::optional<std::string> ReadMountTable(const std::string& root = "");

// Thread: the main thread (it waits through the main thread's SystemCalls).
// Calls visit for each entry of the open folder ("." and ".." too) until it returns false or the
// folder's entries end.
void ForEachEntry(int folder, const std::function<bool(const dirent64&)>& visit);

} // namespace platform::posix
