// Paths of any length: the system takes at most PATH_MAX bytes of a path at once, so a longer one
// is opened in pieces, each relative to the directory handle of the one before, and the path of
// a directory deeper than that is found by walking up its parents.
#pragma once

#include <climits>
#include <cstddef>
#include <string>

namespace platform::posix {

// Thread (both): the main thread (they wait through the main thread's SystemCalls).

// open(2) of path with flags (O_CLOEXEC always added), through platform::posix::WaitFor; a
// descriptor, or -1 with errno set.
int OpenPath(const std::string& path, int flags);

// The longest path DirectoryPath tells: far beyond any folder a user keeps, so that a walk up a
// file system that never leads to the root (one that loops) ends.
inline constexpr std::size_t LongestPath = 16 * PATH_MAX;

// The path from the process's root of the directory at (a descriptor, or AT_FDCWD for the current
// directory), however long: each parent up to the root is read for the entry that leads back
// down, every system call through platform::posix::WaitFor. Empty when it cannot be told: the
// directory lies outside the process's root or was removed, a parent cannot be read, or the path
// would be longer than LongestPath.
std::string DirectoryPath(int at);

} // namespace platform::posix
