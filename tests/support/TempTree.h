// A directory tree made for one test in the temporary folder and removed with everything in it
// afterwards; the process's current directory is put back as it was.
#pragma once

#include <string>

namespace testsupport {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's root as the system reports it (links resolved).
    const std::string& Root() const { return root_; }
    // Root, the separator and relative (written with "/" as its separator); the root itself
    // for "".
    std::string Path(const std::string& relative) const;
    // Creates a directory with its parents; returns its path.
    std::string Dir(const std::string& relative) const;
    // Creates a file (and its directory) holding content; returns its path.
    std::string File(const std::string& relative, const std::string& content = "") const;
    // Makes the directory the process's current directory.
    void Enter(const std::string& relative = "") const;

private:
    std::string root_;
    std::string savedCwd_;
};

// While it lives (Linux), permission bits hold for this process even when it runs as root: the
// capabilities that override them are out of its effective set, and come back afterwards.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

private:
    unsigned saved_[2] = {}; // the effective sets, as the system keeps them in two words
    bool changed_ = false;
};

} // namespace testsupport
