// Mounted volumes: what the mount table says, which mounts a user picks from, and how each
// compares names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of the mount table, with the kernel's escapes undone.
struct Mount {
    std::string Device; // "major:minor"
    std::string MountPoint;
    std::string FsType;
    std::string Source;
    std::string SuperOptions;
    std::string Root; // the folder of the mounted file system that appears at MountPoint
};

// Reads the text of /proc/self/mountinfo; lines that do not have its shape are skipped.
std::vector<Mount> ParseMountInfo(std::string_view text);
// Undoes the \xHH escapes of the link names under /dev/disk/by-label.
std::string UnescapeLabel(std::string_view name);

// How a file system treats letter case in names.
struct CaseFlags {
    bool Preserving = true; // names keep the case they were created with
    bool Sensitive = true;  // names that differ only in case are different names
};
CaseFlags CaseFlagsOf(const Mount& mount);

enum class VolumeKind { Removable, Fixed, CDRom, Ram, Remote };
VolumeKind KindOf(const Mount& mount, bool removableDevice);

// The mount that holds path: the one whose mount point is the longest leading part of it (the
// later of two on the same point, which covers the earlier); null when none does.
const Mount* MountHolding(const std::vector<Mount>& mounts, std::string_view path);

// Where the system's facts about volumes come from.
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
std::vector<Volume> ListVolumes();

// What holds a path: the root of its volume (none when the mount holding it is not one of the
// volumes), and the case flags of that mount.
struct PathVolume {
    std::optional<std::string> Root;
    CaseFlags Case;
};
PathVolume VolumeOfPath(const std::string& path);

} // namespace platform
