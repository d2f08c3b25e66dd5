#include "ConnectionName.h"

#include "WideText.h"

namespace platform::win32 {

std::string ConnectionName(const std::wstring& drive, AskConnection ask) {
    std::wstring name(MAX_PATH, L'\0');
    // Asked again with the size the provider wants, should the name grow in between.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD length = static_cast<DWORD>(name.size());
        const DWORD result = ask(drive.c_str(), name.data(), &length);
        if (result == NO_ERROR || result == ERROR_CONNECTION_UNAVAIL) {
            name.resize(name.find(L'\0') == std::wstring::npos ? name.size() : name.find(L'\0'));
            return NameFromSystem(name).value_or(std::string());
        }
        if (result != ERROR_MORE_DATA || length <= name.size()) break;
        name.assign(length, L'\0');
    }
    return {};
}

} // namespace platform::win32
