#include "Process.h"
#include "CallAwaiter.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::string ExecutablePath(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
    return argv0 ? argv0 : "";
}

namespace {

// Whether a descriptor is a connection to a peer, a socket or a pipe, asked without a word to
// any file system: its close never waits.
bool IsConnection(int descriptor) {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0 ||
           ::fcntl(descriptor, F_GETPIPE_SZ) >= 0;
}

} // namespace

void EndProcessNow() {
    // A call that still waits runs on a worker process of its own (Waiting.h), which does not
    // hold this one's end up; it shares the open files, and keeps them open. The connections
    // (the display's, the session bus's, the sound server's) are closed here, so that peers see
    // the program go now. Nothing else is: closing a file asks its file system to flush it, and
    // one that hangs never answers. Nor is the output flushed, which may be a file there too.
    // The open descriptors are listed by the process file system, which never waits; without
    // it, every one below the limit is tried.
    if (DIR* open = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(open);
        while (const dirent* entry = ::readdir(open)) {
            const int descriptor = std::atoi(entry->d_name);
            if (descriptor > 2 && descriptor != own && IsConnection(descriptor))
                ::close(descriptor);
        }
    } else {
        rlimit limit{};
        const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        for (rlim_t descriptor = 3; descriptor < most && descriptor <= INT_MAX; ++descriptor)
            if (IsConnection(static_cast<int>(descriptor))) ::close(static_cast<int>(descriptor));
    }
    ::_exit(0);
}

} // namespace platform
