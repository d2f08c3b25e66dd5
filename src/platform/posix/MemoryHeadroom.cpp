// How much memory the process can still be given: what the kernel says of the system and of the
// process's control groups, read from /proc and the groups' files.
#include "ImageMemory.h"

#include "MountTable.h"
#include "SmallFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

using namespace posix;

namespace {

// A whole decimal number, as the kernel writes byte counts (blanks and a newline around it).
std::optional<std::uint64_t> Number(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\n") + 1 - first);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Calls f(line) for each line of text.
template <typename F> void ForEachLine(std::string_view text, F f) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        f(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// What follows name and a blank or colon in a file of such lines; nothing when it is not there.
std::optional<std::string_view> Value(std::string_view text, std::string_view name) {
    std::optional<std::string_view> value;
    ForEachLine(text, [&](std::string_view line) {
        if (!value && line.size() > name.size() && line.substr(0, name.size()) == name &&
            (line[name.size()] == ' ' || line[name.size()] == ':'))
            value = line.substr(name.size() + 1);
    });
    return value;
}

std::size_t Bytes(std::uint64_t value) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(value, SIZE_MAX));
}

// What the kernel says the system can hand out without swapping ("MemAvailable:  123 kB").
std::size_t SystemAvailable(const std::string& root) {
    const auto meminfo = ReadSmallFile(root + "/proc/meminfo");
    auto value = meminfo ? Value(*meminfo, "MemAvailable") : std::nullopt;
    if (!value || !value->ends_with(" kB")) return SIZE_MAX;
    value->remove_suffix(3);
    const auto kib = Number(*value);
    return kib && *kib <= SIZE_MAX / 1024 ? Bytes(*kib * 1024) : SIZE_MAX;
}

// The two ways the kernel keeps a group's memory account.
struct Accounting {
    std::string_view fsType, superOption; // how its hierarchy is mounted (no option: any)
    std::string_view limit, usage, inactiveFile;
};
constexpr Accounting V2{"cgroup2", "", "memory.max", "memory.current", "inactive_file"};
constexpr Accounting V1{"cgroup", "memory", "memory.limit_in_bytes", "memory.usage_in_bytes",
                        "total_inactive_file"};

// The lesser of least and one group's limit less what it holds: its usage, but for the inactive
// file cache that the kernel drops before it would kill (the "working set" that container
// runtimes watch). A group that sets no limit ("max"), or says nothing readable, bounds nothing;
// one whose limit is no less than least cannot lower it, so its usage is not read.
std::size_t GroupHeadroom(const std::string& folder, const Accounting& account, std::size_t least) {
    const auto limitText = ReadSmallFile(folder + "/" + std::string(account.limit));
    const auto limit = limitText ? Number(*limitText) : std::nullopt;
    if (!limit || *limit >= least) return least;
    const auto usageText = ReadSmallFile(folder + "/" + std::string(account.usage));
    const std::uint64_t usage = usageText ? Number(*usageText).value_or(0) : 0;
    const auto stat = ReadSmallFile(folder + "/memory.stat");
    const auto inactiveText = stat ? Value(*stat, account.inactiveFile) : std::nullopt;
    const std::uint64_t inactive = inactiveText ? Number(*inactiveText).value_or(0) : 0;
    const std::uint64_t held = usage - std::min(usage, inactive);
    return *limit > held ? Bytes(*limit - held) : 0;
}

// Where the group path lies below the root of a mounted hierarchy: "" for the root itself, else
// "/a/b"; nothing when the mount does not show the group or the path is not a plain one.
std::optional<std::string> Below(const std::string& mountRoot, std::string_view path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    if (mountRoot != "/") {
        if (path.substr(0, mountRoot.size()) != mountRoot ||
            (path.size() > mountRoot.size() && path[mountRoot.size()] != '/'))
            return std::nullopt;
        path.remove_prefix(mountRoot.size());
    }
    if (path == "/") path = {};
    for (std::string_view rest = path; !rest.empty();) {
        rest.remove_prefix(1);
        const std::string_view name = rest.substr(0, rest.find('/'));
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        rest.remove_prefix(name.size());
    }
    return std::string(path);
}

// The lesser of least and the headroom of the process's group and the groups above it, in the
// hierarchy that account keeps, when one is mounted.
std::size_t HierarchyHeadroom(const std::string& root, const std::vector<Mount>& mounts,
                              const Accounting& account, std::string_view groupPath,
                              std::size_t least) {
    for (const Mount& mount : mounts) {
        if (mount.FsType != account.fsType ||
            (!account.superOption.empty() && !HasOption(mount.SuperOptions, account.superOption)))
            continue;
        auto below = Below(mount.Root, groupPath);
        if (!below) continue;
        const std::string base = root + (mount.MountPoint == "/" ? "" : mount.MountPoint);
        for (;;) {
            least = GroupHeadroom(base + *below, account, least);
            if (below->empty()) break;
            below->erase(below->rfind('/'));
        }
        break;
    }
    return least;
}

// The lesser of least and the headroom of the process's control groups.
std::size_t GroupsHeadroom(const std::string& root, std::size_t least) {
    const auto groups = ReadSmallFile(root + "/proc/self/cgroup");
    if (!groups) return least;
    const auto mountinfo = ReadMountTable(root);
    if (!mountinfo) return least;
    const std::vector<Mount> mounts = ParseMountInfo(*mountinfo);
    // "id:controllers:path": v2's line is "0::path", v1's memory line names "memory".
    ForEachLine(*groups, [&](std::string_view line) {
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) return;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (id == "0" && controllers.empty())
            least = HierarchyHeadroom(root, mounts, V2, path, least);
        else if (HasOption(controllers, "memory"))
            least = HierarchyHeadroom(root, mounts, V1, path, least);
    });
    return least;
}

} // namespace

std::size_t AvailableMemory(const std::string& root) {
    const std::string base = root.ends_with('/') ? root.substr(0, root.size() - 1) : root;
    return GroupsHeadroom(base, SystemAvailable(base));
}

} // namespace platform
