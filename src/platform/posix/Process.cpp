#include "Process.h"
#include "CallAwaiter.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace platform {

std::string ExecutablePath(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
    return argv0 ? argv0 : "";
}

void EndProcessNow() {
    // A call that still waits runs on a worker process of its own (Waiting.h), which does not
    // hold this one's end up; it shares the open files, so they are closed here.
    std::fflush(nullptr);
    ::close_range(3, ~0U, 0);
    ::_exit(0);
}

} // namespace platform
