// The mount table read as text: its entries, how each mount treats names, what kind of drive it
// is and which mounts a user would pick from. No system look-up: text and entries in, answers out.
#pragma once

#include "Volumes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// Thread: any; everything here is a pure function of its arguments.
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

CaseFlags CaseFlagsOf(const Mount& mount);

VolumeKind KindOf(const Mount& mount, bool removableDevice);

// The mounts whose mount point is a leading part of path, from the longest to the shortest: the
// first holds path (of two on the same point the later comes first, as it covers the earlier),
// each next one lies below the one before.
std::vector<const Mount*> MountsHolding(const std::vector<Mount>& mounts, std::string_view path);

// The mounts that are seen, sorted by mount point: of several on one point, the last covers the
// others.
std::vector<Mount> VisibleMounts(std::vector<Mount> mounts);

// Whether a mount may be one a user picks as a drive, by its type, source and place alone; a
// local one also needs a directory at its mount point, which only the system can say.
bool MayBeVolume(const Mount& mount);

bool IsNetworkFs(std::string_view type);

// Whether a comma-separated list of options holds option, whole.
bool HasOption(std::string_view options, std::string_view option);

} // namespace platform::posix
