#include "LongPath.h"

#include "Waiting.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

int OpenAt(int directory, const char* path, int flags) {
    long fd;
    do
        fd = WaitFor(SYS_openat, directory, Arg(path), flags | O_CLOEXEC, 0);
    while (fd < 0 && errno == EINTR);
    return static_cast<int>(fd);
}

void Close(int fd) {
    WaitFor(SYS_close, fd);
}

} // namespace

int OpenPath(const std::string& path, int flags) {
    if (path.size() < PATH_MAX) return OpenAt(AT_FDCWD, path.c_str(), flags);
    // Resolving piece by piece is the same walk the system makes over the whole path: links and
    // ".." are followed from where each piece starts.
    int directory = AT_FDCWD;
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
        const std::size_t end = path.rfind('/', start + PATH_MAX - 1);
        if (end == std::string::npos || end < start) { // one name longer than a whole path
            if (directory != AT_FDCWD) Close(directory);
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string piece = end == start ? "/" : path.substr(start, end - start);
        const int next = OpenAt(directory, piece.c_str(), O_PATH | O_DIRECTORY);
        const int error = errno;
        if (directory != AT_FDCWD) Close(directory);
        if (next < 0) {
            errno = error;
            return -1;
        }
        directory = next;
        start = end + 1;
        while (start < path.size() && path[start] == '/') // the next piece is relative
            ++start;
    }
    const int fd = OpenAt(directory, start < path.size() ? path.c_str() + start : ".", flags);
    const int error = errno;
    if (directory != AT_FDCWD) Close(directory);
    errno = error;
    return fd;
}

} // namespace platform
