// Where the POSIX volumes come from: the mount table, and the facts only the system has about a
// mount (labels, removable devices, which mount points are directories). Tests put their own in
// place.
#pragma once

#include "MountTable.h"

#include <string>

namespace platform::posix {

// Thread: the main thread only (look-ups wait through the main thread's SystemCalls).
class VolumeInfo {
public:
    static VolumeInfo& Default();
    virtual ~VolumeInfo() = default;

    // The text of the mount table (/proc/self/mountinfo).
    virtual std::string MountTable() = 0;
    // The label of the block device the mount lives on; empty when it has none.
    virtual std::string Label(const Mount& mount) = 0;
    // Whether the mount's block device says it is removable.
    virtual bool RemovableDevice(const Mount& mount) = 0;
    // Whether path names a directory (a mount point may be a file).
    virtual bool IsDirectory(const std::string& path) = 0;
};

} // namespace platform::posix
