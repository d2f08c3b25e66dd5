// The name of a drive letter's network connection, as the system's network provider tells it.
#pragma once

#include <string>
#include <windows.h>
// After windows.h, which it needs.
#include <winnetwk.h>

namespace platform::win32 {

// How the name is asked for: WNetGetConnectionW's own form (a test gives another answer).
using AskConnection = DWORD(WINAPI*)(LPCWSTR drive, LPWSTR name, LPDWORD length);

// Thread: any. It may wait on the network: the window's thread calls it through WaitFor.
// The connection name of drive ("n:"), also of a remembered mapping whose server is not reached
// now (the provider still gives its name, and says the connection is unavailable); empty when
// the drive has no connection or its name cannot be read.
std::string ConnectionName(const std::wstring& drive, AskConnection ask = WNetGetConnectionW);

} // namespace platform::win32
