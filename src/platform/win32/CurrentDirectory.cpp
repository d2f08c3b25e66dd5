/*
 * Changes and reads the process's current directory through WaitFor, with paths as UTF-8 on the
 * caller's side; failure shows as false or an empty string.
 */
#include "CurrentDirectory.h"

#include "LongPath.h"
#include "Waiting.h"
#include "WideText.h"

namespace platform {

namespace {

class Win32CurrentDirectory final : public CurrentDirectory {
public:
    bool Change(const std::string& path) override {
        const auto wide = win32::SystemPath(path);
        // A path that SystemPath cannot convert fails here, without SetCurrentDirectoryW being
        // called.
        return wide &&
               win32::WaitFor([&] { return SetCurrentDirectoryW(wide->c_str()); }, FALSE) != 0;
    }

    std::string Get() override {
        // Asked for its size first, of any length; asked again if it grew in between.
        std::wstring path;
        for (DWORD size = win32::WaitFor([] { return GetCurrentDirectoryW(0, nullptr); }, DWORD{0});
             size != 0;) {
            path.resize(size);
            const DWORD length =
                win32::WaitFor([&] { return GetCurrentDirectoryW(size, path.data()); }, DWORD{0});
            if (length == 0) break;
            // Success counts no terminating NUL, a buffer too small gives the size with it: for
            // "c:\ab" the first call gives 6, this one 5.
            if (length < size) {
                path.resize(length);
                return win32::NameFromSystem(win32::PlainForm(path)).value_or(std::string());
            }
            size = length;
        }
        return {};
    }
};

} // namespace

CurrentDirectory& CurrentDirectory::Default() {
    static Win32CurrentDirectory instance;
    return instance;
}

} // namespace platform
