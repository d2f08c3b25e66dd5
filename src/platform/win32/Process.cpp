#include "Process.h"
#include "Waiter.h"

#include "WideText.h"

namespace platform {

std::string ExecutablePath(const char* argv0) {
    // The system cuts the path to the buffer it is given: grow the buffer until the path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) break;
        if (length < path.size()) {
            path.resize(length);
            if (auto text = win32::Utf8(path)) return *text;
            break;
        }
        if (path.size() >= 32768) break; // the longest path the system has
        path.resize(path.size() * 2);
    }
    return argv0 ? argv0 : "";
}

void EndProcessNow() {
    // Every thread ends with the process, also one that waits in the system for ever.
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

} // namespace platform
