#include "DirectorySearch.h"

#include "LongPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class DirectoryHandle {
public:
    // Through a handle, so that a directory of any depth is read.
    explicit DirectoryHandle(const std::string& path) {
        const int fd = OpenPath(path, O_RDONLY | O_DIRECTORY);
        if (fd >= 0 && !(dir_ = ::fdopendir(fd))) ::close(fd);
    }
    ~DirectoryHandle() {
        if (dir_) ::closedir(dir_);
    }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_ = nullptr;
};

// The kind of an entry; the entry's type from the directory tells most entries apart, so only
// links and entries of unknown type are looked up.
bool IsKind(DIR* dir, const dirent& entry, EntryKind kind) {
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(::dirfd(dir), entry.d_name, &st, 0) != 0) return false;
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    return type == (kind == EntryKind::File ? DT_REG : DT_DIR);
}

class PosixDirectorySearch final : public DirectorySearch {
public:
    std::vector<std::string> Find(const std::string& directory, const std::string& pattern,
                                  EntryKind kind) override {
        std::vector<std::string> names;
        const DirectoryHandle dir(directory);
        if (!dir.get()) return names;
        while (const dirent* entry = ::readdir(dir.get())) {
            if (entry->d_name[0] == '.') continue; // hidden, "." and ".."
            if (::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
            if (IsKind(dir.get(), *entry, kind)) names.emplace_back(entry->d_name);
        }
        return names;
    }
};

} // namespace

DirectorySearch& DirectorySearch::Default() {
    static PosixDirectorySearch instance;
    return instance;
}

} // namespace platform
