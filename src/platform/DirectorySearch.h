// Finding the entries of a directory, by name pattern and kind.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class EntryKind {
    File,      // regular files and links to them
    Directory, // directories and links to them
};

// Thread: the main thread only.
class DirectorySearch {
public:
    static DirectorySearch& Default();
    virtual ~DirectorySearch() = default;

    // Names (UTF-8 on Windows, byte strings as stored on POSIX) of the entries of directory that
    // are of the given kind and match pattern ("*" and "?" wildcards, letter case ignored), in no
    // particular order. Hidden entries are left out (names beginning with "." on POSIX; on
    // Windows those with the hidden or system attribute, and volume labels), and so are "." and
    // "..". None when the directory cannot be read.
    virtual std::vector<std::string> Find(const std::string& directory, const std::string& pattern,
                                          EntryKind kind) = 0;
};

} // namespace platform
