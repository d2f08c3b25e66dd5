/*
 * Turns the text of the mount table into entries and answers questions from their fields alone,
 * keeping nothing between calls. A line is split into fields first and its escapes undone after,
 * so an escaped blank cannot split a path. Functions that take the whole list rely on its table
 * order, because a later mount on the same point covers an earlier one.
 */
#include "MountTable.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace platform::posix {

namespace {

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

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
        // All three digits must lie inside the field, so an incomplete escape is copied as it
        // stands. \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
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

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Whether path is directory or lies below it.
bool IsWithin(std::string_view path, std::string_view directory) {
    // The test below would look for a slash at path[1] and so refuse "/home" as lying below "/".
    if (directory == "/") return !path.empty() && path.front() == '/';
    // The slash check keeps "/media2" out of "/media": both start alike, but path[6] is '2'.
    return path.starts_with(directory) &&
           (path.size() == directory.size() || path[directory.size()] == '/');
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

} // namespace

bool HasOption(std::string_view options, std::string_view option) {
    std::size_t start = 0;
    // Runs once more when start equals the size, so an empty list counts as one empty option.
    while (start <= options.size()) {
        const std::size_t end = std::min(options.find(',', start), options.size());
        if (options.substr(start, end - start) == option) return true;
        start = end + 1;
    }
    return false;
}

bool IsNetworkFs(std::string_view type) {
    return IsOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs"});
}

std::vector<Mount> ParseMountInfo(std::string_view text) {
    std::vector<Mount> mounts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto fields = Fields(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super
        const auto dash =
            std::find(fields.begin() + std::min<std::size_t>(6, fields.size()), fields.end(), "-");
        // Without a dash the distance is 0, so this also drops lines that lack one.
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
        // An incomplete escape stays as it is; \x20 gives 2 * 16 + 0 = 32, a blank.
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

// The first flag says that names keep their letter case, the second that names differing only in
// case are told apart. A type not listed here gets both.
CaseFlags CaseFlagsOf(const Mount& mount) {
    if (IsOneOf(mount.FsType, {"vfat", "exfat"})) return {true, false};
    if (IsOneOf(mount.FsType, {"msdos", "iso9660"})) return {false, false};
    if (mount.FsType == "ntfs3" && HasOption(mount.SuperOptions, "nocase")) return {true, false};
    return {true, true};
}

// The type decides before the place: an iso9660 mount below /media is CDRom, not Removable.
VolumeKind KindOf(const Mount& mount, bool removableDevice) {
    if (IsNetworkFs(mount.FsType)) return VolumeKind::Remote;
    if (IsOpticalFs(mount.FsType)) return VolumeKind::CDRom;
    if (IsRamFs(mount.FsType)) return VolumeKind::Ram;
    if (removableDevice || IsUnderMediaDirectory(mount.MountPoint)) return VolumeKind::Removable;
    return VolumeKind::Fixed;
}

// The pointers lead into mounts, which must outlive the result unchanged.
std::vector<const Mount*> MountsHolding(const std::vector<Mount>& mounts, std::string_view path) {
    std::vector<const Mount*> holding;
    for (auto m = mounts.rbegin(); m != mounts.rend(); ++m)
        if (IsWithin(path, m->MountPoint)) holding.push_back(&*m);
    // Stable: of two on one point the later, met first, stays first.
    std::stable_sort(holding.begin(), holding.end(), [](const Mount* a, const Mount* b) {
        // Each of these points is a leading part of path, so the longer is the deeper: "/home/a/x"
        // gives "/home/a", "/home", "/".
        return a->MountPoint.size() > b->MountPoint.size();
    });
    return holding;
}

// The root, block-device, network and optical file systems, memory file systems outside the
// system's own places, removable media. Pseudo file systems, snap images and overlays other than
// the root are not.
bool MayBeVolume(const Mount& m) {
    // Comes first, since a root on an overlay would be refused further down.
    if (m.MountPoint == "/") return true;
    if (IsNetworkFs(m.FsType) || IsOpticalFs(m.FsType)) return true;
    if (IsRamFs(m.FsType))
        return !IsWithin(m.MountPoint, "/run") && !IsWithin(m.MountPoint, "/dev") &&
               !IsWithin(m.MountPoint, "/sys") && !IsWithin(m.MountPoint, "/proc");
    // A squashfs image is often mounted from a /dev/loop device, which the source test below would
    // let through.
    if (m.FsType == "squashfs" || m.FsType == "overlay") return false;
    return m.Source.starts_with("/dev/") || IsUnderMediaDirectory(m.MountPoint);
}

std::vector<Mount> VisibleMounts(std::vector<Mount> mounts) {
    // Assigning lets the later mount replace the earlier one, and the map hands the points out
    // sorted.
    std::map<std::string, Mount> byPoint;
    for (auto& m : mounts)
        byPoint.insert_or_assign(m.MountPoint, std::move(m));
    std::vector<Mount> visible;
    for (auto& [point, m] : byPoint)
        visible.push_back(std::move(m));
    return visible;
}

} // namespace platform::posix
