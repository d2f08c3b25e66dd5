// The program's strings are UTF-8; the system's names and texts are UTF-16. Every service and the
// drawing layer call the system's W functions and convert here, at its edge: a Cyrillic (or any)
// name then round-trips whatever the ANSI code page is, where the A functions would lose every
// name outside it. Names are converted strictly, shown and typed texts leniently.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <windows.h>

namespace platform::win32 {

// Names handed to the system, strictly: text as UTF-16; nothing when it is not valid UTF-8 or
// holds a NUL, which the system would take as the name's end and so name another file than the
// one asked for.
inline std::optional<std::wstring> NameForSystem(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (text.empty()) return std::wstring();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int needed =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                            needed) != needed)
        return std::nullopt;
    return wide;
}

// Names the system gives, strictly: text as UTF-8; nothing when it holds a lone surrogate, which
// no UTF-8 string can name.
inline std::optional<std::string> NameFromSystem(std::wstring_view text) {
    // Most names are ASCII, each character its own byte: a folder of many is read the faster.
    std::string ascii;
    ascii.reserve(text.size());
    for (const wchar_t c : text) {
        if (c >= 0x80) break;
        ascii += static_cast<char>(c);
    }
    if (ascii.size() == text.size()) return ascii;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length,
                                           nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, narrow.data(),
                            needed, nullptr, nullptr) != needed)
        return std::nullopt;
    return narrow;
}

// What a window shows, leniently: text as UTF-16, every byte that is no part of valid UTF-8 as
// U+FFFD (the models hand windows valid text, ShownName).
inline std::wstring ShownWide(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

// What the user typed into a window, leniently: text as UTF-8, a lone surrogate as U+FFFD.
inline std::string TypedUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

} // namespace platform::win32
