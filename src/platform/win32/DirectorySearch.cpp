#include "DirectorySearch.h"

#include "LongPath.h"
#include "Paths.h"
#include "Utf8.h"
#include "Waiting.h"
#include "WideText.h"

namespace platform {

namespace {

// The volume-label attribute of the file system's entries; the system's headers no longer name it.
constexpr DWORD VolumeLabelAttribute = 0x08;
// Entries taken from the system in one hand-off to the worker: a folder of many files costs few.
constexpr int EntriesPerHandOff = 1024;

// Adds the entry when it is a visible file or directory. A name that has no UTF-8 form could not
// be opened again by it: it is left out.
void Take(const WIN32_FIND_DATAW& entry, std::vector<FoundEntry>& entries) {
    const DWORD attributes = entry.dwFileAttributes;
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return;
    const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring_view name = entry.cFileName;
    if (directory ? name == L"." || name == L".." : (attributes & VolumeLabelAttribute) != 0)
        return;
    auto narrow = win32::NameFromSystem(name);
    if (!narrow) return;
    entries.push_back({std::move(*narrow), directory ? EntryKind::Directory : EntryKind::File,
                       win32::NameFromSystem(entry.cAlternateFileName).value_or(std::string())});
}

class Win32DirectorySearch final : public DirectorySearch {
public:
    std::vector<FoundEntry> List(const std::string& directory) override {
        std::vector<FoundEntry> entries;
        const bool separated = !directory.empty() && IsPathDelimiter(directory.back());
        const auto query = win32::SystemPath(directory + (separated ? "" : "\\") + "*");
        if (!query || directory.empty()) return entries;
        // With the short names, which the system's own match takes too, and the entries fetched
        // in large batches: a folder of many files is read in few calls.
        WIN32_FIND_DATAW entry{};
        const HANDLE search = win32::WaitFor(
            [&] {
                return FindFirstFileExW(query->c_str(), FindExInfoStandard, &entry,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
            },
            INVALID_HANDLE_VALUE);
        if (search == INVALID_HANDLE_VALUE) return entries;
        Take(entry, entries);
        // Whether more may follow.
        const auto batch = [&] {
            for (int n = 0; n < EntriesPerHandOff; ++n) {
                if (!FindNextFileW(search, &entry)) return false;
                Take(entry, entries);
            }
            return true;
        };
        while (win32::WaitFor(batch, false)) {
        }
        win32::WaitFor([&] { return FindClose(search); }, FALSE);
        return entries;
    }
};

// A character as the file system compares names: upper-cased by the system's own table, which
// folds each UTF-16 unit alone (characters beyond them stay as they are).
char32_t Folded(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    if (c > 0xFFFF) return c;
    using Upcase = WCHAR(NTAPI*)(WCHAR);
    static const auto upcase = reinterpret_cast<Upcase>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
    if (upcase) return upcase(static_cast<WCHAR>(c));
    return static_cast<char32_t>(reinterpret_cast<ULONG_PTR>(
        CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}

// The folded character at byte i of s, and where the next one starts.
struct Step {
    char32_t value;
    std::size_t next;
};
Step At(std::string_view s, std::size_t i) {
    const Utf8Char c = DecodeUtf8(s, i);
    return {Folded(c.Value), i + c.Length};
}

// "*" and "?" over folded characters; after a mismatch the last "*" takes one more character.
bool Match(std::string_view pattern, std::string_view name) {
    constexpr std::size_t None = std::string_view::npos;
    std::size_t p = 0, n = 0, star = None, resume = 0;
    while (n < name.size()) {
        const Step c = At(name, n);
        const Step q = p < pattern.size() ? At(pattern, p) : Step{0, p};
        if (p < pattern.size() && q.value == U'*') {
            star = p;
            p = q.next;
            resume = n;
        } else if (p < pattern.size() && (q.value == U'?' || q.value == c.value)) {
            p = q.next;
            n = c.next;
        } else if (star != None) {
            p = star + 1;
            n = resume = At(name, resume).next;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool NamePattern::Matches(const FoundEntry& entry) const {
    if (pattern_.empty()) return false;
    if (pattern_ == "*" || pattern_ == "*.*") return true;
    return Match(pattern_, entry.Name) ||
           (!entry.ShortName.empty() && Match(pattern_, entry.ShortName));
}

DirectorySearch& DirectorySearch::Default() {
    static Win32DirectorySearch instance;
    return instance;
}

} // namespace platform
