// Text at the window system's boundary: the models hold UTF-8, the system's W functions UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace win32ui {

// Bytes that are not UTF-8 are shown as the replacement character.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

} // namespace win32ui
