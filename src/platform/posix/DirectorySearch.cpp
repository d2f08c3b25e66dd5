#include "DirectorySearch.h"

#include "LongPath.h"
#include "SmallFile.h"
#include "Waiting.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace platform {

using namespace posix;

namespace {

// The kind of an entry; the entry's type from the directory tells most entries apart, so only
// links and entries of unknown type are looked up.
bool IsKind(int directory, const dirent64& entry, EntryKind kind) {
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st{};
        if (WaitFor(SYS_newfstatat, directory, Arg(entry.d_name), Arg(&st), 0) != 0) return false;
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    return type == (kind == EntryKind::File ? DT_REG : DT_DIR);
}

class PosixDirectorySearch final : public DirectorySearch {
public:
    // Through a handle, so that a directory of any depth is read; each system call through
    // WaitFor, since any of them may wait on the file system.
    std::vector<std::string> Find(const std::string& directory, const std::string& pattern,
                                  EntryKind kind) override {
        std::vector<std::string> names;
        const int fd = OpenPath(directory, O_RDONLY | O_DIRECTORY);
        if (fd < 0) return names;
        ForEachEntry(fd, [&](const dirent64& entry) {
            // Hidden entries, "." and ".." are left out.
            if (entry.d_name[0] != '.' &&
                ::fnmatch(pattern.c_str(), entry.d_name, FNM_CASEFOLD) == 0 &&
                IsKind(fd, entry, kind))
                names.emplace_back(entry.d_name);
            return true;
        });
        WaitFor(SYS_close, fd);
        return names;
    }
};

} // namespace

DirectorySearch& DirectorySearch::Default() {
    static PosixDirectorySearch instance;
    return instance;
}

} // namespace platform
