#include "CurrentDirectory.h"

#include "LongPath.h"
#include "Waiting.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

using namespace posix;

namespace {

class PosixCurrentDirectory final : public CurrentDirectory {
public:
    // The change looks the path up, which may wait on the file system.
    bool Change(const std::string& path) override {
        if (path.size() < PATH_MAX) return WaitFor(SYS_chdir, Arg(path.c_str())) == 0;
        const int directory = OpenPath(path, O_PATH | O_DIRECTORY);
        if (directory < 0) return false;
        const bool changed = WaitFor(SYS_fchdir, directory) == 0;
        WaitFor(SYS_close, directory);
        return changed;
    }

    // The kernel tells a path of up to PATH_MAX bytes; a longer one is walked up to the root. Each
    // step through WaitFor, never the C library's getcwd, whose own walk would wait unseen.
    std::string Get() override {
        std::string path(PATH_MAX, '\0');
        const long length = WaitFor(SYS_getcwd, Arg(path.data()), path.size());
        if (length > 0) {
            path.resize(static_cast<std::size_t>(length) - 1); // the length counts the NUL
            // "(unreachable)...": outside the process's root.
            return path.starts_with('/') ? path : std::string();
        }
        if (errno == ENAMETOOLONG) return DirectoryPath(AT_FDCWD);
        return errno == ENOENT ? RemovedDirectory() : std::string();
    }

private:
    // The path the current directory had before it was removed, as the system still tells it.
    static std::string RemovedDirectory() {
        constexpr std::string_view Removed = " (deleted)";
        std::string link(PATH_MAX, '\0');
        const long n =
            WaitFor(SYS_readlinkat, AT_FDCWD, Arg("/proc/self/cwd"), Arg(link.data()), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return {};
        link.resize(static_cast<std::size_t>(n));
        if (link.front() != '/' || !link.ends_with(Removed)) return {};
        link.resize(link.size() - Removed.size());
        return link;
    }
};

} // namespace

CurrentDirectory& CurrentDirectory::Default() {
    static PosixCurrentDirectory instance;
    return instance;
}

} // namespace platform
