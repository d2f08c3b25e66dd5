// The platform's path conventions: the separator, and where a path's root ends.
#pragma once

#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
// Windows takes either separator in a path.
inline constexpr std::string_view PathDelimiters = "\\/";
#else
inline constexpr char PathDelim = '/';
inline constexpr std::string_view PathDelimiters = "/";
#endif

// Whether the system's names are the same whatever their letter case, so that a path may be shown
// in lower case throughout (Windows), or a path's letters are part of what it names (POSIX).
#ifdef _WIN32
inline constexpr bool NamesIgnoreCase = true;
#else
inline constexpr bool NamesIgnoreCase = false;
#endif

inline bool IsPathDelimiter(char c) {
    return PathDelimiters.find(c) != std::string_view::npos;
}

// path with one separator at its end (none added when it already has one).
inline std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == PathDelim) return path;
    return path + PathDelim;
}

// The last component of a path: what follows its last separator.
inline std::string ExtractFileName(const std::string& path) {
    const auto at = path.find_last_of(PathDelimiters);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The root a path starts from, separator included: "/" on POSIX (for any path: all are absolute
// here); on Windows "C:\" for a path on a drive and "\\server\share\" for a network path, as far
// as the path holds them.
inline std::string PathRoot(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':') {
        std::string root = path.substr(0, 2);
        return path.size() > 2 && IsPathDelimiter(path[2]) ? root + path[2] : root + PathDelim;
    }
    if (path.size() >= 2 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1])) {
        // Two separators, the server, one, the share, one.
        std::size_t end = 2;
        for (int part = 0; part < 2 && end < path.size(); ++part) {
            const auto next = path.find_first_of(PathDelimiters, end);
            end = next == std::string::npos ? path.size() : next + 1;
        }
        std::string root = path.substr(0, end);
        if (!IsPathDelimiter(root.back())) root += PathDelim;
        return root;
    }
    return std::string(path.empty() || !IsPathDelimiter(path[0]) ? 0 : 1, PathDelim);
#else
    (void)path;
    return std::string(1, PathDelim);
#endif
}

} // namespace platform
