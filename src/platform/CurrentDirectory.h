// The process's current directory.
#pragma once

#include <string>

namespace platform {

// Thread: the main thread only (the current directory is the whole process's).
class CurrentDirectory {
public:
    static CurrentDirectory& Default();
    virtual ~CurrentDirectory() = default;

    // Makes path the current directory. Returns false when the system refuses; the current
    // directory then stays as it was. Raises nothing.
    virtual bool Change(const std::string& path) = 0;
    // The current directory as the system reports it. For a directory that was removed, the path
    // it had; empty when the system cannot tell (it lies outside the process's root).
    virtual std::string Get() = 0;
};

} // namespace platform
