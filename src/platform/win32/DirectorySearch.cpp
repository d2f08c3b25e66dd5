#include "DirectorySearch.h"

#include "Paths.h"
#include "WideText.h"

namespace platform {

namespace {

// The volume-label attribute of the file system's entries; the system's headers no longer name it.
constexpr DWORD VolumeLabelAttribute = 0x08;

bool IsKind(const WIN32_FIND_DATAW& entry, EntryKind kind) {
    const DWORD attributes = entry.dwFileAttributes;
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
    if (kind == EntryKind::File)
        return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | VolumeLabelAttribute));
    const std::wstring_view name = entry.cFileName;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
}

class Win32DirectorySearch final : public DirectorySearch {
public:
    // The system's own search does the matching, without regard to letter case.
    std::vector<std::string> Find(const std::string& directory, const std::string& pattern,
                                  EntryKind kind) override {
        std::vector<std::string> names;
        const bool separated = !directory.empty() && IsPathDelimiter(directory.back());
        const auto query = win32::Wide(directory + (separated ? "" : "\\") + pattern);
        if (!query || directory.empty() || pattern.empty()) return names;
        // No short names wanted, and the entries fetched in large batches: a folder of many
        // files is read in few calls.
        WIN32_FIND_DATAW entry{};
        const HANDLE search =
            FindFirstFileExW(query->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (!IsKind(entry, kind)) continue;
            // A name that has no UTF-8 form could not be opened again by it: it is left out.
            if (auto name = win32::Utf8(entry.cFileName)) names.push_back(std::move(*name));
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        return names;
    }
};

} // namespace

DirectorySearch& DirectorySearch::Default() {
    static Win32DirectorySearch instance;
    return instance;
}

} // namespace platform
