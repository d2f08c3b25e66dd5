/*
 * Turns paths between the user's form and the one handed to the system. SystemPath converts UTF-8
 * text, resolves it to a full path and passes that to LongPathForm, which adds a prefix to long
 * drive and share paths; PlainForm takes such a prefix off again.
 */
#include "LongPath.h"

#include "WideText.h"

namespace platform::win32 {

namespace {

constexpr std::wstring_view Prefix = L"\\\\?\\";
constexpr std::wstring_view UncPrefix = L"\\\\?\\UNC\\";
// The shortest limit: a directory's path must leave room for an 8.3 name.
constexpr std::size_t LongestPlain = MAX_PATH - 12;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDrivePath(std::wstring_view path) {
    return path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]) &&
           ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z'));
}

// "\\server\share...", not a device's "\\.\" or a prefixed "\\?\".
bool IsSharePath(std::wstring_view path) {
    return path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] != L'?' &&
           path[2] != L'.' && !IsSeparator(path[2]);
}

} // namespace

std::wstring LongPathForm(std::wstring_view path) {
    // With MAX_PATH at 260 the limit is 248: a path of 247 characters stays as it is, one of 248
    // gets the prefix.
    if (path.size() < LongestPlain) return std::wstring(path);
    if (IsDrivePath(path)) return std::wstring(Prefix) + std::wstring(path);
    // The two leading separators give way to the prefix: "\\server\share" becomes
    // "\\?\UNC\server\share".
    if (IsSharePath(path)) return std::wstring(UncPrefix) + std::wstring(path.substr(2));
    return std::wstring(path);
}

std::wstring PlainForm(std::wstring_view path) {
    if (path.starts_with(UncPrefix)) return L"\\\\" + std::wstring(path.substr(UncPrefix.size()));
    // Before anything but a drive path the prefix stays, since the rest would not be a full path
    // without it.
    if (path.starts_with(Prefix) && IsDrivePath(path.substr(Prefix.size())))
        return std::wstring(path.substr(Prefix.size()));
    return std::wstring(path);
}

std::optional<std::wstring> SystemPath(std::string_view text) {
    auto path = NameForSystem(text);
    if (!path || path->empty()) return path;
    // Resolving only reads the current directory: nothing waits.
    std::wstring full;
    for (DWORD size = GetFullPathNameW(path->c_str(), 0, nullptr, nullptr); size != 0;) {
        full.resize(size);
        const DWORD length = GetFullPathNameW(path->c_str(), size, full.data(), nullptr);
        if (length == 0) break;
        if (length < size) {
            full.resize(length);
            return LongPathForm(full);
        }
        size = length;
    }
    // Reached when the system cannot resolve the path: the text goes on unresolved.
    return LongPathForm(*path);
}

} // namespace platform::win32
