/*
 * Turns the kernel's mount table into the drives a user can pick, and finds the drive that holds a
 * path. ParseMountInfo makes Mount records of the table's text. ListVolumes drops covered mounts
 * and those that don't count, then fills in case, kind and label or remote name. VolumeOfPath
 * picks the holding mount first and only then asks whether it counts. Questions to the system go
 * through the VolumeInfo service, so the parsing and choosing work on plain values.
 */
#include "Volumes.h"

#include "Service.h"
#include "Waiting.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// Gives -1 for a character that is no hex digit, which UnescapeLabel uses as its test for a real
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The kernel writes blanks, tabs, newlines and backslashes in mount table fields as \ooo.
std::string UnescapeMountField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs three octal digits after the backslash, else the backslash is kept as it
        // is. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The views point into line, so its text must outlive them. Runs of blanks yield no empty fields.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

bool HasOption(std::string_view options, std::string_view option) {
    std::size_t start = 0;
    // The bound is inclusive so that an empty last item is compared too; substr at the very end is
    // valid and gives an empty view. Items are compared whole, so "nocase" is not found inside
    // "nocase2".
    while (start <= options.size()) {
        const std::size_t end = std::min(options.find(',', start), options.size());
        if (options.substr(start, end - start) == option) return true;
        start = end + 1;
    }
    return false;
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Whether path is directory or lies below it.
bool IsWithin(std::string_view path, std::string_view directory) {
    // The root needs its own case: the test below wants a slash right after the directory, and
    // "/home" has "h" there.
    if (directory == "/") return !path.empty() && path.front() == '/';
    // The slash keeps siblings apart: "/media" holds "/media/usb" but not "/mediaserver".
    return path.starts_with(directory) &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

bool IsNetworkFs(std::string_view type) {
    return IsOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs"});
}
bool IsOpticalFs(std::string_view type) {
    return IsOneOf(type, {"iso9660", "udf"});
}
bool IsRamFs(std::string_view type) {
    return IsOneOf(type, {"tmpfs", "ramfs"});
}
bool IsUnderMediaDirectory(std::string_view mountPoint) {
    return IsWithin(mountPoint, "/media") || IsWithin(mountPoint, "/run/media");
}

// Whether a mount is one a user would pick as a drive: the root, block-device, network and
// optical file systems, memory file systems outside the system's own places, removable media.
// Pseudo file systems, snap images and overlays other than the root are not.
bool CountsAsVolume(const Mount& m, VolumeInfo& info) {
    // Comes before the type tests, so a root that is an overlay or a memory file system still
    // counts.
    if (m.MountPoint == "/") return true;
    bool counts = false;
    if (IsNetworkFs(m.FsType) || IsOpticalFs(m.FsType))
        counts = true;
    else if (IsRamFs(m.FsType))
        counts = !IsWithin(m.MountPoint, "/run") && !IsWithin(m.MountPoint, "/dev") &&
                 !IsWithin(m.MountPoint, "/sys") && !IsWithin(m.MountPoint, "/proc");
    else if (m.FsType == "squashfs" || m.FsType == "overlay")
        counts = false;
    else
        counts = m.Source.starts_with("/dev/") || IsUnderMediaDirectory(m.MountPoint);
    // A file mounted over a file has no root directory. Network mounts are not asked: a server
    // that does not answer would hold the program up.
    return counts && (IsNetworkFs(m.FsType) || info.IsDirectory(m.MountPoint));
}

// The mounts that are seen: of several on one mount point, the last covers the others.
std::vector<Mount> VisibleMounts(std::vector<Mount> mounts) {
    // Keyed by mount point, so a later mount replaces an earlier one and the result comes out
    // sorted by path. This relies on the table's order being kept up to here.
    std::map<std::string, Mount> byPoint;
    for (auto& m : mounts)
        byPoint.insert_or_assign(m.MountPoint, std::move(m));
    std::vector<Mount> visible;
    for (auto& [point, m] : byPoint)
        visible.push_back(std::move(m));
    return visible;
}

class PosixVolumeInfo final : public VolumeInfo {
public:
    std::string MountTable() override {
        // If the table cannot be opened, the text is empty and no mounts result.
        std::ifstream in("/proc/self/mountinfo");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Finds the label backwards: each entry in the directory is a link named after a label, and
    // the one leading to the mount's own device number gives the name. Empty when there is no
    // device or no match.
    std::string Label(const Mount& mount) override {
        const auto device = DeviceNumber(mount);
        if (!device) return {};
        const std::string dirPath = "/dev/disk/by-label";
        DIR* dir = ::opendir(dirPath.c_str());
        if (!dir) return {};
        std::string label;
        while (const dirent* entry = ::readdir(dir)) {
            struct stat st;
            const std::string link = dirPath + "/" + entry->d_name;
            if (entry->d_name[0] != '.' && ::stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
                st.st_rdev == *device) {
                label = UnescapeLabel(entry->d_name);
                break;
            }
        }
        ::closedir(dir);
        return label;
    }

    bool RemovableDevice(const Mount& mount) override {
        const auto device = DeviceNumber(mount);
        if (!device) return false;
        // For device 8:1 this is /sys/dev/block/8:1, itself a link into the device tree, so ".."
        // after it leads to the disk's directory and not to /sys/dev/block.
        const std::string sysPath = "/sys/dev/block/" + std::to_string(major(*device)) + ":" +
                                    std::to_string(minor(*device));
        // A partition has no flag of its own; its disk, one level up, has.
        for (const char* flag : {"/removable", "/../removable"}) {
            std::ifstream in(sysPath + flag);
            char value = 0;
            // The first flag file that can be read decides; the disk's is tried only when the
            // device has none.
            if (in.get(value)) return value == '1';
        }
        return false;
    }

    // A mount point's file system may not answer: the look-up goes through WaitFor.
    bool IsDirectory(const std::string& path) override {
        struct stat st {};
        return WaitFor(SYS_newfstatat, AT_FDCWD, Arg(path.c_str()), Arg(&st), 0) == 0 &&
               S_ISDIR(st.st_mode);
    }

private:
    // The block device of a mount: its source's node, else the table's major:minor.
    static std::optional<dev_t> DeviceNumber(const Mount& mount) {
        struct stat st;
        if (mount.Source.starts_with("/dev/") && ::stat(mount.Source.c_str(), &st) == 0 &&
            S_ISBLK(st.st_mode))
            return st.st_rdev;
        unsigned majorNumber = 0, minorNumber = 0;
        char colon = 0;
        std::istringstream in(mount.Device);
        // Major number 0 marks file systems without a block device of their own, so "0:45" gives
        // none while "8:17" gives major 8, minor 17.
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

std::vector<Mount> ParseMountInfo(std::string_view text) {
    std::vector<Mount> mounts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto fields = Fields(text.substr(start, end - start));
        // Moved on before the line is checked, so that skipping a malformed line cannot repeat it
        // forever.
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super
        const auto dash =
            std::find(fields.begin() + std::min<std::size_t>(6, fields.size()), fields.end(), "-");
        // The number of optional fields varies, so the dash is searched for from index 6 on, and
        // type and source are counted from it. In "29 1 8:2 / /home rw shared:1 - ext4 /dev/sda2
        // rw" it is at index 7 with four fields left, itself included. Fewer than three would
        // leave dash[2] out of range.
        if (fields.size() < 6 || std::distance(dash, fields.end()) < 3) continue;
        Mount m;
        m.Device = std::string(fields[2]);
        m.MountPoint = UnescapeMountField(fields[4]);
        m.FsType = UnescapeMountField(dash[1]);
        m.Source = UnescapeMountField(dash[2]);
        if (std::distance(dash, fields.end()) > 3) m.SuperOptions = UnescapeMountField(dash[3]);
        m.Root = UnescapeMountField(fields[3]);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::string UnescapeLabel(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // "My\x20Disk" becomes "My Disk": 2 * 16 + 0 = 32. An incomplete escape is copied
        // unchanged.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            HexValue(name[i + 2]) >= 0 && HexValue(name[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The pairs are Preserving, then Sensitive. File systems not named here, network ones included,
// count as preserving and sensitive.
CaseFlags CaseFlagsOf(const Mount& mount) {
    if (IsOneOf(mount.FsType, {"vfat", "exfat"})) return {true, false};
    if (IsOneOf(mount.FsType, {"msdos", "iso9660"})) return {false, false};
    if (mount.FsType == "ntfs3" && HasOption(mount.SuperOptions, "nocase")) return {true, false};
    return {true, true};
}

// The order decides: a network or optical mount below /media is Remote or CDRom, not Removable.
VolumeKind KindOf(const Mount& mount, bool removableDevice) {
    if (IsNetworkFs(mount.FsType)) return VolumeKind::Remote;
    if (IsOpticalFs(mount.FsType)) return VolumeKind::CDRom;
    if (IsRamFs(mount.FsType)) return VolumeKind::Ram;
    if (removableDevice || IsUnderMediaDirectory(mount.MountPoint)) return VolumeKind::Removable;
    return VolumeKind::Fixed;
}

// The longest mount point wins: among "/", "/home" and "/home/ann", the path "/home/ann/x" is held
// by the last. On equal length the later entry wins, matching VisibleMounts. The result points
// into mounts and is null when nothing holds the path.
const Mount* MountHolding(const std::vector<Mount>& mounts, std::string_view path) {
    const Mount* holding = nullptr;
    for (const Mount& m : mounts)
        if (IsWithin(path, m.MountPoint) &&
            (!holding || m.MountPoint.size() >= holding->MountPoint.size()))
            holding = &m;
    return holding;
}

std::vector<Volume> ListVolumes() {
    VolumeInfo& info = Service<VolumeInfo>::Get();
    std::vector<Volume> volumes;
    for (const Mount& m : VisibleMounts(ParseMountInfo(info.MountTable()))) {
        if (!CountsAsVolume(m, info)) continue;
        Volume v;
        v.Root = m.MountPoint;
        v.Case = CaseFlagsOf(m);
        const bool block = m.Source.starts_with("/dev/");
        // Only mounts with a source below /dev/ are asked about removability; others can still be
        // Removable by their place.
        v.Kind = KindOf(m, block && info.RemovableDevice(m));
        if (v.Kind == VolumeKind::Remote)
            v.RemoteName = m.Source;
        else if (block)
            v.Label = info.Label(m);
        volumes.push_back(std::move(v));
    }
    return volumes; // VisibleMounts gives them sorted by mount point
}

PathVolume VolumeOfPath(const std::string& path) {
    VolumeInfo& info = Service<VolumeInfo>::Get();
    const auto mounts = ParseMountInfo(info.MountTable());
    PathVolume result;
    if (const Mount* m = MountHolding(mounts, path)) {
        result.Case = CaseFlagsOf(*m);
        // The search ran over all mounts, so a path in /proc finds the proc mount and gets no
        // Root, instead of wrongly being given "/". The case flags are set either way.
        if (CountsAsVolume(*m, info)) result.Root = m->MountPoint;
    }
    return result;
}

} // namespace platform
