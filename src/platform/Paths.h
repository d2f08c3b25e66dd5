// The platform's path conventions.
#pragma once

#include <string>

namespace platform {

inline constexpr char PathDelim = '/';

// path with one separator at its end (none added when it already has one).
inline std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == PathDelim) return path;
    return path + PathDelim;
}

} // namespace platform
