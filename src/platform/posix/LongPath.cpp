#include "LongPath.h"

#include "Waiting.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform::posix {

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

// What tells one directory from every other: its device and inode numbers.
struct Identity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const Identity&) const = default;
};

// The directory open as fd, or (name given) its entry of that name, links not followed; none
// when it cannot be looked up or is no directory.
std::optional<Identity> IdentityOf(int fd, const char* name = nullptr) {
    struct stat st{};
    const long looked = name ? WaitFor(SYS_newfstatat, fd, Arg(name), Arg(&st),
                                       AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT)
                             : WaitFor(SYS_fstat, fd, Arg(&st));
    if (looked != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The name under which the directory parent (open for reading) holds child; none when it holds
// it under none. The inode numbers the parent lists find it first; where they cannot, every
// subdirectory is looked up: child is the root of a mount (the parent lists the directory it is
// mounted over), or the file system lists other numbers than its look-ups give.
class EntrySearch {
public:
    std::optional<std::string> NameOf(int parent, const Identity& parentIdentity,
                                      const Identity& child) {
        for (bool byInode : {true, false}) {
            if (byInode && parentIdentity.Device != child.Device) continue;
            if (WaitFor(SYS_lseek, parent, 0, SEEK_SET) != 0) return std::nullopt;
            for (long filled;
                 (filled = WaitFor(SYS_getdents64, parent, Arg(buffer_.get()), BufferSize)) > 0;) {
                for (long at = 0; at < filled;) {
                    const auto& entry = *reinterpret_cast<const dirent64*>(buffer_.get() + at);
                    at += entry.d_reclen;
                    const bool candidate =
                        byInode ? entry.d_ino == child.Inode
                                : entry.d_type == DT_DIR || entry.d_type == DT_UNKNOWN;
                    if (candidate && !IsDots(entry.d_name) &&
                        IdentityOf(parent, entry.d_name) == child)
                        return entry.d_name;
                }
            }
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t BufferSize = 64 * 1024;
    const std::unique_ptr<char[]> buffer_{new char[BufferSize]};
};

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

std::string DirectoryPath(int at) {
    const std::optional<Identity> root = IdentityOf(AT_FDCWD, "/");
    int directory = OpenAt(at, ".", O_PATH | O_DIRECTORY);
    if (directory < 0) return {};
    std::optional<Identity> here = IdentityOf(directory);
    // The names from the directory up; each adds at least two bytes to the path, so the walk
    // ends within LongestPath / 2 steps whatever the file system answers.
    std::vector<std::string> names;
    std::size_t length = 0;
    EntrySearch search;
    while (root && here && here != root) {
        const int parent = OpenAt(directory, "..", O_RDONLY | O_DIRECTORY);
        Close(directory);
        directory = parent;
        if (parent < 0) return {};
        const std::optional<Identity> up = IdentityOf(parent);
        // The top of the file system tree, its own parent, is never the process's root below it:
        // the directory lies outside the root.
        if (!up || up == here) break;
        std::optional<std::string> name = search.NameOf(parent, *up, *here);
        if (!name || (length += name->size() + 1) > LongestPath) break;
        names.push_back(std::move(*name));
        here = up;
    }
    Close(directory);
    if (!root || here != root) return {};
    std::string path = names.empty() ? "/" : "";
    path.reserve(length);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += "/" + *name;
    return path;
}

} // namespace platform::posix
