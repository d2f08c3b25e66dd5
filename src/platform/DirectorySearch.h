// Finding the entries of a directory, and matching their names as the system's file search does.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class EntryKind {
    File,      // regular files and links to them
    Directory, // directories and links to them
};

struct FoundEntry {
    // UTF-8 on Windows, the byte string as stored on POSIX.
    std::string Name;
    EntryKind Kind;
    // Windows: the short name the system keeps beside a long one (empty when it keeps none).
    std::string ShortName;
};

// Thread: the main thread only.
class DirectorySearch {
public:
    static DirectorySearch& Default();
    virtual ~DirectorySearch() = default;

    // The files and directories of directory, in no particular order: one reading serves every
    // list of the directory. Hidden entries are left out (names beginning with "." on POSIX; on
    // Windows those with the hidden or system attribute, and volume labels), and so are "." and
    // ".." and entries of any other kind. None when the directory cannot be read.
    virtual std::vector<FoundEntry> List(const std::string& directory) = 0;
};

// Thread: any. A pattern of names, matched as the system's file search matches them: "*" stands
// for any run of characters, "?" for any one, and letter case is ignored (on Windows as the file
// system folds it). On Windows an entry matches by its short name too, and "*.*" matches all.
// An empty pattern matches nothing.
class NamePattern {
public:
    explicit NamePattern(std::string pattern) : pattern_(std::move(pattern)) {}
    bool Matches(const FoundEntry& entry) const;

private:
    std::string pattern_;
};

} // namespace platform
