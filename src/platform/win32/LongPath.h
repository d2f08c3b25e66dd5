// Paths of any length: the system's functions take a path of at most MAX_PATH characters, unless
// it carries the \\?\ prefix (\\?\UNC\ for a share), which lifts the limit to 32,767 and which
// the system then takes as it is, unresolved. Every service hands its paths over in that form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

// Thread (these two): any.
// A full path (a drive's "c:\...", a share's "\\server\share\...", as GetFullPathNameW gives it)
// in the form the system is to be handed it: with the prefix when it is as long as the shortest
// of the system's limits (a directory's, which leaves room for an 8.3 name); as it is when it is
// shorter, already has a prefix (\\?\, \\.\) or is no full path (the caller resolves those).
std::wstring LongPathForm(std::wstring_view path);
// A path the system gave, as the user knows it: without the prefix of a drive's or a share's path.
std::wstring PlainForm(std::wstring_view path);

// Thread: the main thread only (the current directory is the whole process's).
// text (UTF-8) as the system is to be handed it: resolved against the current directory as the
// system would resolve it, then in LongPathForm; nothing when it is not valid UTF-8 or holds a
// NUL.
std::optional<std::wstring> SystemPath(std::string_view text);

} // namespace platform::win32
