#include "Process.h"
#include "WideText.h"
#include "WinFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using win32test::Wide;

// Run in a copy of the test binary: writes the copy's own path, as the platform tells it, to the
// file named by P1_PATH_OUT.
TEST(Win32Process, TellsItsOwnPath) {
    const char* out = std::getenv("P1_PATH_OUT");
    if (!out) GTEST_SKIP() << "run by ExecutablePathRoundTripsAnyName";
    std::ofstream(out, std::ios::binary) << platform::ExecutablePath(nullptr);
}

// The executable's path, which the application's title is taken from, comes back whole whatever
// its name, Cyrillic included.
TEST(Win32Process, ExecutablePathRoundTripsAnyName) {
    const std::string self = platform::ExecutablePath(nullptr);
    ASSERT_TRUE(self.ends_with("\\p1_win32_tests.exe")) << self;
    win32test::WinFolder folder;
    const std::string copy = folder.Path("Мой.Плеер.exe");
    ASSERT_TRUE(CopyFileW(Wide(self).c_str(), Wide(copy).c_str(), TRUE)) << win32test::LastError();
    const std::string out = folder.Path("path.txt");

    std::wstring command = L"\"" + Wide(copy) + L"\" --gtest_filter=Win32Process.TellsItsOwnPath";
    ASSERT_TRUE(SetEnvironmentVariableW(L"P1_PATH_OUT", Wide(out).c_str()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(L"P1_PATH_OUT", nullptr);
    ASSERT_TRUE(started) << win32test::LastError();
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    std::ifstream in(Wide(out).c_str(), std::ios::binary);
    const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(told, copy);
}

} // namespace
