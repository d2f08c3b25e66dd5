#include "Volumes.h"
#include "VolumeInfo.h"

#include "LongPath.h"
#include "Service.h"
#include "SmallFile.h"
#include "Waiting.h"

#include <algorithm>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>

namespace platform {

using namespace posix;

namespace {

// Whether a mount is one a user would pick as a drive. A file mounted over a file has no root
// directory. Network mounts are not asked: a server that does not answer would hold the program
// up.
bool CountsAsVolume(const Mount& m, VolumeInfo& info) {
    if (m.MountPoint == "/") return true;
    return MayBeVolume(m) && (IsNetworkFs(m.FsType) || info.IsDirectory(m.MountPoint));
}

// The mounts seen, sorted by mount point, the root first. Every absolute path starts at the root,
// so it is a volume also where the table has no entry for it (a root that is no mount point, as in
// a plain chroot): then a fixed one without a label that keeps and tells apart letter case.
std::vector<Mount> SeenMounts(VolumeInfo& info) {
    std::vector<Mount> mounts(1);
    mounts.front().MountPoint = "/";
    for (Mount& m : ParseMountInfo(info.MountTable()))
        mounts.push_back(std::move(m));
    return VisibleMounts(std::move(mounts)); // the table's own root, coming later, covers this one
}

class PosixVolumeInfo final : public VolumeInfo {
public:
    // Every look-up below goes through WaitFor: /proc, /dev or /sys may be a file system that
    // does not answer.
    std::string MountTable() override { return ReadMountTable().value_or(std::string()); }

    std::string Label(const Mount& mount) override {
        const auto device = DeviceNumber(mount);
        if (!device) return {};
        const int folder = OpenPath("/dev/disk/by-label", O_RDONLY | O_DIRECTORY);
        if (folder < 0) return {};
        std::optional<std::string> label;
        ForEachEntry(folder, [&](const dirent64& entry) {
            struct stat st{};
            if (entry.d_name[0] != '.' &&
                WaitFor(SYS_newfstatat, folder, Arg(entry.d_name), Arg(&st), 0) == 0 &&
                S_ISBLK(st.st_mode) && st.st_rdev == *device)
                label = UnescapeLabel(entry.d_name);
            return !label;
        });
        WaitFor(SYS_close, folder);
        return label.value_or(std::string());
    }

    bool RemovableDevice(const Mount& mount) override {
        const auto device = DeviceNumber(mount);
        if (!device) return false;
        const std::string sysPath = "/sys/dev/block/" + std::to_string(major(*device)) + ":" +
                                    std::to_string(minor(*device));
        // A partition has no flag of its own; its disk, one level up, has.
        for (const char* flag : {"/removable", "/../removable"}) {
            const auto value = ReadSmallFile(sysPath + flag, 1);
            if (value && !value->empty()) return *value == "1";
        }
        return false;
    }

    // A mount point's file system may not answer: the look-up goes through WaitFor.
    bool IsDirectory(const std::string& path) override {
        struct stat st{};
        return WaitFor(SYS_newfstatat, AT_FDCWD, Arg(path.c_str()), Arg(&st), 0) == 0 &&
               S_ISDIR(st.st_mode);
    }

private:
    // The block device of a mount: its source's node, else the table's major:minor.
    static std::optional<dev_t> DeviceNumber(const Mount& mount) {
        struct stat st{};
        if (mount.Source.starts_with("/dev/") &&
            WaitFor(SYS_newfstatat, AT_FDCWD, Arg(mount.Source.c_str()), Arg(&st), 0) == 0 &&
            S_ISBLK(st.st_mode))
            return st.st_rdev;
        unsigned majorNumber = 0, minorNumber = 0;
        char colon = 0;
        std::istringstream in(mount.Device);
        if (in >> majorNumber >> colon >> minorNumber && colon == ':' && majorNumber != 0)
            return makedev(majorNumber, minorNumber);
        return std::nullopt;
    }
};

} // namespace

VolumeInfo& VolumeInfo::Default() {
    static PosixVolumeInfo instance;
    return instance;
}

std::vector<Volume> ListVolumes() {
    VolumeInfo& info = Service<VolumeInfo>::Get();
    std::vector<Volume> volumes;
    for (const Mount& m : SeenMounts(info)) {
        if (!CountsAsVolume(m, info)) continue;
        Volume v;
        v.Root = m.MountPoint;
        v.Case = CaseFlagsOf(m);
        const bool block = m.Source.starts_with("/dev/");
        v.Kind = KindOf(m, block && info.RemovableDevice(m));
        if (v.Kind == VolumeKind::Remote)
            v.RemoteName = m.Source;
        else if (block)
            v.Label = info.Label(m);
        volumes.push_back(std::move(v));
    }
    return volumes; // SeenMounts gives them sorted by mount point
}

// A path on a mount that is no volume (a pseudo file system, a snap image) lies on the volume
// below that mount, the root if no other; its names are still compared as the mount holding it
// does.
PathVolume VolumeOfPath(const std::string& path) {
    PathVolume result;
    if (!path.starts_with('/')) return result;
    VolumeInfo& info = Service<VolumeInfo>::Get();
    const auto mounts = SeenMounts(info);
    const auto holding =
        MountsHolding(mounts, path); // never empty: the root holds any absolute path
    result.Case = CaseFlagsOf(*holding.front());
    const auto volume =
        std::ranges::find_if(holding, [&](const Mount* m) { return CountsAsVolume(*m, info); });
    result.Root = (*volume)->MountPoint; // found: the root counts
    return result;
}

} // namespace platform
