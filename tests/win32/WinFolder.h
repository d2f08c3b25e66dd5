// A test's temporary folder (a TempTree) whose files and folders are made through the system's
// own (W) functions, so that their names are whatever the test chooses (Cyrillic) and they may
// carry attributes (hidden, system). No windows.h here: the window's own headers clash with it.
#pragma once

#include "TempTree.h"

#include <string>

namespace win32test {

// UTF-8 text as the system's UTF-16, and back; the test fails on text that is not UTF-8.
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

class WinFolder {
public:
    WinFolder() = default;
    // Takes the attributes off everything in it, which the tree's removal could not delete.
    ~WinFolder();
    WinFolder(const WinFolder&) = delete;
    WinFolder& operator=(const WinFolder&) = delete;

    // The folder's full path (UTF-8), without a separator at its end.
    const std::string& Root() const { return tree_.Root(); }
    // Root, a separator and relative.
    std::string Path(const std::string& relative) const { return tree_.Path(relative); }
    // Makes a file holding content, then gives it the attributes (FILE_ATTRIBUTE_*; none: normal).
    std::string File(const std::string& relative, const std::string& content = "",
                     unsigned long attributes = 0) const;
    // Makes a directory, then gives it the attributes.
    std::string Dir(const std::string& relative, unsigned long attributes = 0) const;

private:
    testsupport::TempTree tree_;
};

// The system's last error, as a test failure's words.
std::string LastError();

} // namespace win32test
