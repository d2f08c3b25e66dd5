#include "ConnectionName.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// What the fake network provider answers: its result and the name it writes, when the buffer
// is large enough for it.
DWORD answer = NO_ERROR;
std::wstring remembered;

DWORD WINAPI Provider(LPCWSTR drive, LPWSTR name, LPDWORD length) {
    if (std::wstring(drive) != L"n:") return ERROR_NOT_CONNECTED;
    if (answer != NO_ERROR && answer != ERROR_CONNECTION_UNAVAIL) return answer;
    if (*length <= remembered.size()) {
        *length = static_cast<DWORD>(remembered.size() + 1);
        return ERROR_MORE_DATA;
    }
    remembered.copy(name, remembered.size());
    name[remembered.size()] = L'\0';
    return answer;
}

// A drive's connection name is read whether its server answers now or not (a remembered
// mapping whose server is away), of any length; with no connection, or no network, none.
TEST(Win32ConnectionName, ReadsConnectedAndRememberedNames) {
    // Longer than the first buffer the name is asked into.
    const std::wstring longName = L"\\\\server\\" + std::wstring(400, L'ш');
    std::string longUtf8 = "\\\\server\\";
    for (int n = 0; n < 400; ++n)
        longUtf8 += "ш";
    struct Case {
        DWORD answer;
        std::wstring name;
        std::string expected;
    };
    const Case cases[] = {
        {NO_ERROR, L"\\\\server\\tunes", "\\\\server\\tunes"},
        {ERROR_CONNECTION_UNAVAIL, L"\\\\away\\музыка", "\\\\away\\музыка"},
        {ERROR_CONNECTION_UNAVAIL, longName, longUtf8},
        {ERROR_NOT_CONNECTED, L"", ""},
        {ERROR_NO_NETWORK, L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        answer = c.answer;
        remembered = c.name;
        EXPECT_EQ(platform::win32::ConnectionName(L"n:", Provider), c.expected);
    }
    answer = NO_ERROR;
    remembered = L"\\\\server\\tunes";
    EXPECT_EQ(platform::win32::ConnectionName(L"m:", Provider), "");
}

} // namespace
