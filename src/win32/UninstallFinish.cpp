// The uninstaller's last step, UninstallFinish.exe: a running program's file can be neither deleted
// nor moved, so the uninstaller starts this from a temporary file, which the system deletes once
// this has ended, to remove the uninstaller's own file and its folder after the uninstaller ended.
// Until it is done it holds the lock that the installer waits for, so that an install started
// when the uninstaller returned begins only after this.
//
// usage: UninstallFinish.exe PROCESS READY LOCK FILE FOLDER...
// PROCESS is an inherited handle of the uninstaller's process, READY an inherited event set once
// the lock, the named mutex LOCK, is held; FILE is then deleted, and each FOLDER in turn removed
// if it is empty. The status is 0 when FILE is gone.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace {

HANDLE InheritedHandle(const wchar_t* number) {
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::wcstoull(number, nullptr, 10)));
}

// A virus scanner may still be reading the file of a program that has just ended.
bool DeleteSoon(const wchar_t* file) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (DeleteFileW(file) || GetLastError() == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 5) {
        return 2;
    }
    HANDLE lock = CreateMutexW(nullptr, FALSE, argv[3]);
    if (lock == nullptr) {
        return 2;
    }
    WaitForSingleObject(lock, INFINITE);
    SetEvent(InheritedHandle(argv[2]));
    WaitForSingleObject(InheritedHandle(argv[1]), INFINITE);
    const bool deleted = DeleteSoon(argv[4]);
    for (int folder = 5; folder < argc; ++folder) {
        RemoveDirectoryW(argv[folder]);
    }
    ReleaseMutex(lock);
    return deleted ? 0 : 1;
}
