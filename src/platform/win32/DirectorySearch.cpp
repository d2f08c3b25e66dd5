#include "DirectorySearch.h"

#include "LongPath.h"
#include "Paths.h"
#include "Waiting.h"
#include "WideText.h"

namespace platform {

namespace {

// The volume-label attribute of the file system's entries; the system's headers no longer name it.
constexpr DWORD VolumeLabelAttribute = 0x08;
// Entries taken from the system in one hand-off to the worker: a folder of many files costs few.
constexpr int EntriesPerHandOff = 1024;

bool IsKind(const WIN32_FIND_DATAW& entry, EntryKind kind) {
    const DWORD attributes = entry.dwFileAttributes;
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
    if (kind == EntryKind::File)
        return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | VolumeLabelAttribute));
    const std::wstring_view name = entry.cFileName;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
}

// Adds the entry's name when it is of the kind. A name that has no UTF-8 form could not be
// opened again by it: it is left out.
void Take(const WIN32_FIND_DATAW& entry, EntryKind kind, std::vector<std::string>& names) {
    if (!IsKind(entry, kind)) return;
    if (auto name = win32::NameFromSystem(entry.cFileName)) names.push_back(std::move(*name));
}

class Win32DirectorySearch final : public DirectorySearch {
public:
    // The system's own search does the matching, without regard to letter case.
    std::vector<std::string> Find(const std::string& directory, const std::string& pattern,
                                  EntryKind kind) override {
        std::vector<std::string> names;
        const bool separated = !directory.empty() && IsPathDelimiter(directory.back());
        const auto query = win32::SystemPath(directory + (separated ? "" : "\\") + pattern);
        if (!query || directory.empty() || pattern.empty()) return names;
        // No short names wanted, and the entries fetched in large batches: a folder of many
        // files is read in few calls.
        WIN32_FIND_DATAW entry{};
        const HANDLE search = win32::WaitFor(
            [&] {
                return FindFirstFileExW(query->c_str(), FindExInfoBasic, &entry,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
            },
            INVALID_HANDLE_VALUE);
        if (search == INVALID_HANDLE_VALUE) return names;
        Take(entry, kind, names);
        // Whether more may follow.
        const auto batch = [&] {
            for (int n = 0; n < EntriesPerHandOff; ++n) {
                if (!FindNextFileW(search, &entry)) return false;
                Take(entry, kind, names);
            }
            return true;
        };
        while (win32::WaitFor(batch, false)) {
        }
        win32::WaitFor([&] { return FindClose(search); }, FALSE);
        return names;
    }
};

} // namespace

DirectorySearch& DirectorySearch::Default() {
    static Win32DirectorySearch instance;
    return instance;
}

} // namespace platform
