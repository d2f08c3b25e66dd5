#include "Process.h"
#include "CallAwaiter.h"

#include "WideText.h"

#include <tlhelp32.h>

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
            if (auto text = win32::NameFromSystem(path)) return *text;
            break;
        }
        if (path.size() >= 32768) break; // the longest path the system has
        path.resize(path.size() * 2);
    }
    return argv0 ? argv0 : "";
}

void EndProcessNow() {
    // Every other thread is ended first, also one that waits in the system for ever; the process
    // ends with the last, this one, with status 0. Ending the process as a whole would wait for a
    // thread whose call the system cannot break off (Wine's, on a file system that never
    // answers), and the process would stay.
    const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
    const HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(threads, &entry); more; more = Thread32Next(threads, &entry)) {
        if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
        if (const HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, entry.th32ThreadID)) {
            TerminateThread(thread, 0);
            CloseHandle(thread);
        }
    }
    if (threads != INVALID_HANDLE_VALUE) CloseHandle(threads);
    TerminateThread(GetCurrentThread(), 0);
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

} // namespace platform
