#include "DirectorySearch.h"

#include "LongPath.h"
#include "Paths.h"
#include "Utf8.h"
#include "Waiting.h"
#include "WideText.h"

#include <algorithm>

namespace platform {

namespace {

// The volume-label attribute of the file system's entries; the system's headers no longer name it.
constexpr DWORD VolumeLabelAttribute = 0x08;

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
        // in large batches. The whole reading is one hand-off to the worker, which reads on while
        // the window is drawn.
        const auto read = [&] {
            WIN32_FIND_DATAW entry{};
            const HANDLE search =
                FindFirstFileExW(query->c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
            if (search == INVALID_HANDLE_VALUE) return false;
            try {
                do
                    Take(entry, entries);
                while (FindNextFileW(search, &entry));
            } catch (...) {
                FindClose(search);
                throw;
            }
            return FindClose(search) != FALSE;
        };
        win32::WaitFor(read, false);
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

// Most masks are "*" and an ASCII tail ("*.wav"): where the name's last bytes are ASCII too,
// they alone decide. A character that folds to an ASCII letter takes more than one byte, so a
// name whose tail holds any other byte is matched in full.
bool TailMatch(std::string_view pattern, std::string_view name) {
    const std::string_view tail = pattern.substr(1);
    if (name.size() < tail.size()) return Match(pattern, name);
    const std::string_view end = name.substr(name.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const auto c = static_cast<unsigned char>(end[i]);
        if (c >= 0x80) return Match(pattern, name);
        if (Folded(c) != Folded(static_cast<unsigned char>(tail[i]))) return false;
    }
    return true;
}

bool IsAsciiTail(std::string_view pattern) {
    return pattern.size() > 1 && pattern[0] == '*' &&
           std::all_of(pattern.begin() + 1, pattern.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x80 && c != '*' && c != '?';
           });
}

} // namespace

bool NamePattern::Matches(const FoundEntry& entry) const {
    if (pattern_.empty()) return false;
    if (pattern_ == "*" || pattern_ == "*.*") return true;
    const auto match = IsAsciiTail(pattern_) ? TailMatch : Match;
    return match(pattern_, entry.Name) ||
           (!entry.ShortName.empty() && match(pattern_, entry.ShortName));
}

DirectorySearch& DirectorySearch::Default() {
    static Win32DirectorySearch instance;
    return instance;
}

} // namespace platform
