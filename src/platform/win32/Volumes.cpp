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

// The label and case flags of the volume at root ("c:\"); nothing when the system cannot read
// them (no medium, a server that does not answer). Read through WaitFor, which takes no
// critical-error prompt: a drive without a medium gives nothing rather than a prompt to insert
// one, and the process's error mode is left as it is.
std::optional<VolumeFacts> ReadVolume(const std::wstring& root) {
    wchar_t label[MAX_PATH + 1] = {};
    DWORD flags = 0;
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, &flags, nullptr,
                               0))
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

// The drive of a letter the system reports present, by what the system says of it; nothing for
// a drive of no kind or without a root directory. Its calls are made in a row, through WaitFor.
std::optional<Volume> ReadDrive(char letter) {
    const std::wstring drive{static_cast<wchar_t>(letter), L':'};
    const std::wstring root = drive + L'\\';
    const auto kind = KindOf(GetDriveTypeW(root.c_str()));
    if (!kind) return std::nullopt;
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
    return volume;
}

} // namespace

// Read anew on each call: a drive may have been connected, or a medium put in, meanwhile. The
// drives are read one after another in one call on the worker, which the window is served
// around as around any other; refused, the list is empty.
std::vector<Volume> ListVolumes() {
    const DWORD present = GetLogicalDrives();
    return win32::WaitFor(
        [present] {
            std::vector<Volume> volumes;
            for (char letter = 'a'; letter <= 'z'; ++letter)
                if (present & (DWORD{1} << (letter - 'a')))
                    if (auto volume = ReadDrive(letter)) volumes.push_back(std::move(*volume));
            return volumes;
        },
        std::vector<Volume>{});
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
    // The flags alone: the label, which the system may read from the medium, is not asked for.
    DWORD flags = 0;
    if (const auto wide = win32::NameForSystem(root);
        wide && win32::WaitFor(
                    [&] {
                        return GetVolumeInformationW(wide->c_str(), nullptr, 0, nullptr, nullptr,
                                                     &flags, nullptr, 0);
                    },
                    FALSE))
        result.Case = win32::CaseOfVolume(flags);
    return result;
}

} // namespace platform
