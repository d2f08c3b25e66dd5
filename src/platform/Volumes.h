// Mounted volumes as the system shows them: the mount table with the facts only the system has
// (labels, removable devices, which mount points are directories).
#pragma once

#include "MountTable.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where the system's facts about volumes come from.
// Thread: the main thread only (look-ups wait through the main thread's Waiting).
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

// A mounted file system that a user would recognise as a drive; its root stands for the letter.
struct Volume {
    std::string Root; // the mount point
    VolumeKind Kind = VolumeKind::Fixed;
    std::string Label;      // read for every kind but the network one
    std::string RemoteName; // network volumes: the mount source (//server/share, host:/path)
    CaseFlags Case;
};

// The volumes, sorted by root.
// Thread (this and VolumeOfPath): the main thread only.
std::vector<Volume> ListVolumes();

// What holds a path: the root of its volume (none when the mount holding it is not one of the
// volumes), and the case flags of that mount.
struct PathVolume {
    std::optional<std::string> Root;
    CaseFlags Case;
};
PathVolume VolumeOfPath(const std::string& path);

} // namespace platform
