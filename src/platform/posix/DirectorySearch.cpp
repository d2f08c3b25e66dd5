#include "DirectorySearch.h"

#include "LongPath.h"
#include "SmallFile.h"
#include "Waiting.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace platform {

using namespace posix;

namespace {

// The kind of an entry, or none for entries of any other kind; the entry's type from the
// directory tells most entries apart, so only links and entries of unknown type are looked up.
std::optional<EntryKind> KindOf(int directory, const dirent64& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st{};
        if (WaitFor(SYS_newfstatat, directory, Arg(entry.d_name), Arg(&st), 0) != 0)
            return std::nullopt;
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    if (type == DT_REG) return EntryKind::File;
    if (type == DT_DIR) return EntryKind::Directory;
    return std::nullopt;
}

class PosixDirectorySearch final : public DirectorySearch {
public:
    // Through a handle, so that a directory of any depth is read; each system call through
    // WaitFor, since any of them may wait on the file system.
    std::vector<FoundEntry> List(const std::string& directory) override {
        std::vector<FoundEntry> entries;
        const int fd = OpenPath(directory, O_RDONLY | O_DIRECTORY);
        if (fd < 0) return entries;
        ForEachEntry(fd, [&](const dirent64& entry) {
            // Hidden entries, "." and ".." are left out.
            if (entry.d_name[0] == '.') return true;
            if (const auto kind = KindOf(fd, entry))
                entries.push_back({entry.d_name, *kind, std::string()});
            return true;
        });
        WaitFor(SYS_close, fd);
        return entries;
    }
};

} // namespace

bool NamePattern::Matches(const FoundEntry& entry) const {
    return !pattern_.empty() && ::fnmatch(pattern_.c_str(), entry.Name.c_str(), FNM_CASEFOLD) == 0;
}

DirectorySearch& DirectorySearch::Default() {
    static PosixDirectorySearch instance;
    return instance;
}

} // namespace platform
