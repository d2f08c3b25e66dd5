#include "Volumes.h"
#include "VolumeCase.h"

#include "ConnectionName.h"
#include "Paths.h"
#include "Waiting.h"
#include "WideText.h"

#include <windows.h>

namespace platform {

namespace {

// How a volume treats letter case when the system cannot say: as Windows' own file systems do.
constexpr CaseFlags UsualCase{true, false};

struct VolumeFacts {
    std::string Label;
    CaseFlags Case = UsualCase;
};

// The label and case flags of the volume at root ("c:\", "\\server\share\"); nothing when the
// system cannot read them (no medium, a server that does not answer). The read takes no
// critical-error prompt (WaitFor's), so a drive without a medium gives nothing rather than a
// prompt to insert one, and the process's error mode is left as it is.
std::optional<VolumeFacts> ReadVolume(const std::wstring& root) {
    wchar_t label[MAX_PATH + 1] = {};
    DWORD flags = 0;
    if (!win32::WaitFor(
            [&] {
                return GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr,
                                             &flags, nullptr, 0);
            },
            FALSE))
        return std::nullopt;
    label[MAX_PATH] = L'\0';
    return VolumeFacts{win32::NameFromSystem(label).value_or(std::string()),
                       win32::CaseOfVolume(flags)};
}

std::optional<VolumeKind> KindOf(UINT type) {
    switch (type) {
    case DRIVE_REMOVABLE:
        return VolumeKind::Removable;
    case DRIVE_FIXED:
        return VolumeKind::Fixed;
    case DRIVE_CDROM:
        return VolumeKind::CDRom;
    case DRIVE_RAMDISK:
        return VolumeKind::Ram;
    case DRIVE_REMOTE:
        return VolumeKind::Remote;
    default: // DRIVE_UNKNOWN, DRIVE_NO_ROOT_DIR
        return std::nullopt;
    }
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Read anew on each call: a drive may have been connected, or a medium put in, meanwhile.
std::vector<Volume> ListVolumes() {
    std::vector<Volume> volumes;
    const DWORD present = GetLogicalDrives();
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!(present & (DWORD{1} << (letter - 'a')))) continue;
        const std::wstring drive{static_cast<wchar_t>(letter), L':'};
        const std::wstring root = drive + L'\\';
        const auto kind = KindOf(
            win32::WaitFor([&] { return GetDriveTypeW(root.c_str()); }, UINT{DRIVE_UNKNOWN}));
        if (!kind) continue;
        Volume volume;
        volume.Root = std::string{letter, ':'};
        volume.Kind = *kind;
        volume.Case = UsualCase;
        // A removable drive shows its letter alone: its medium is not touched. A network drive
        // shows its connection's name, also one whose server is away now: its label is not read.
        if (*kind == VolumeKind::Remote) volume.RemoteName = win32::ConnectionName(drive);
        if (*kind != VolumeKind::Removable && volume.RemoteName.empty()) {
            if (const auto facts = ReadVolume(root)) {
                volume.Label = facts->Label;
                volume.Case = facts->Case;
            }
        }
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

PathVolume VolumeOfPath(const std::string& path) {
    PathVolume result;
    result.Case = UsualCase;
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':')
        result.Root = std::string{AsciiLower(path[0]), ':'};
    const std::string root = PathRoot(path);
    // Only a drive's root or a share's: the system would read a relative root against the
    // current directory.
    if (root.size() < 3) return result;
    if (const auto wide = win32::NameForSystem(root))
        if (const auto facts = ReadVolume(*wide)) result.Case = facts->Case;
    return result;
}

} // namespace platform
