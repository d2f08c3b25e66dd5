#include "CurrentDirectory.h"

#include "LongPath.h"
#include "Waiting.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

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

    std::string Get() override {
        const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
        if (path) return path.get();
        return errno == ENOENT ? RemovedDirectory() : std::string();
    }

private:
    // The path the current directory had before it was removed, as the system still tells it.
    static std::string RemovedDirectory() {
        constexpr std::string_view Removed = " (deleted)";
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink("/proc/self/cwd", link.data(), link.size());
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
