// A folder made for one test in the system's temporary folder through the system's own (W)
// functions, so that its names are whatever the test chooses (Cyrillic, attributes), and removed
// with everything in it afterwards (no windows.h here: the window's own headers clash with it); the
// process's current directory is put back as it was.
#pragma once

#include <string>

namespace win32test {

// UTF-8 text as the system's UTF-16, and back; the test fails on text that is not UTF-8.
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

class WinFolder {
public:
    WinFolder();
    ~WinFolder();
    WinFolder(const WinFolder&) = delete;
    WinFolder& operator=(const WinFolder&) = delete;

    // The folder's full path (UTF-8), without a separator at its end.
    const std::string& Root() const { return root_; }
    // Root, a separator and relative.
    std::string Path(const std::string& relative) const { return root_ + '\\' + relative; }
    // Makes a file holding content, then gives it the attributes (FILE_ATTRIBUTE_*; none: normal).
    std::string File(const std::string& relative, const std::string& content = "",
                     unsigned long attributes = 0) const;
    // Makes a directory, then gives it the attributes.
    std::string Dir(const std::string& relative, unsigned long attributes = 0) const;

private:
    std::string root_;
    std::wstring savedCwd_;
};

// The system's last error, as a test failure's words.
std::string LastError();

} // namespace win32test
