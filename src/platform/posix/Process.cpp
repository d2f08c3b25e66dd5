#include "Process.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string ExecutablePath(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
    return argv0 ? argv0 : "";
}

} // namespace platform
