// The drives a user picks from, as the system shows them: their kinds, labels, network names and
// how each treats letter case in names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// How a volume treats letter case in names.
struct CaseFlags {
    bool Preserving = true; // names keep the case they were created with
    bool Sensitive = true;  // names that differ only in case are different names
};

enum class VolumeKind { Removable, Fixed, CDRom, Ram, Remote };

// A drive: on Windows a drive letter, on POSIX a mounted file system a user would recognise.
struct Volume {
    // What stands for the drive: the start of its entry in the drive selector and what a change
    // to the drive changes to. A lower-case letter and a colon on Windows ("c:", which the system
    // resolves to its current directory on that drive); the mount point on POSIX.
    std::string Root;
    VolumeKind Kind = VolumeKind::Fixed;
    // The volume label; empty when it has none or is not read: a network volume whose
    // connection name was read, and on Windows a removable drive (its medium is not touched).
    std::string Label;
    std::string
        RemoteName; // network volumes: the name of the connection (\\server\share, host:/path)
    CaseFlags Case;
};

// The volumes present, in order: by letter on Windows, by mount point on POSIX.
// Thread (this and VolumeOfPath): the main thread only.
std::vector<Volume> ListVolumes();

// What holds a path: the Root of its volume, and how the file system holding it treats letter
// case. On Windows a network path without a drive letter lies on no volume (no Root); on POSIX
// every absolute path lies on one, the root if on no other.
struct PathVolume {
    std::optional<std::string> Root;
    CaseFlags Case;
};
PathVolume VolumeOfPath(const std::string& path);

} // namespace platform
