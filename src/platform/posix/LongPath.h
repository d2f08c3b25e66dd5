// Opening paths of any length: the system takes at most PATH_MAX bytes of a path at once, so a
// longer one is walked in pieces, each opened relative to the directory handle of the one before.
#pragma once

#include <string>

namespace platform {

// Thread: the main thread (it waits through the main thread's Waiting).
// open(2) of path with flags (O_CLOEXEC always added), through platform::WaitFor; a descriptor,
// or -1 with errno set.
int OpenPath(const std::string& path, int flags);

} // namespace platform
