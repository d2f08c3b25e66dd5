/*
 * Builds files and folders for tests through the wide system calls, converting UTF-8 paths on the
 * way in. File and Dir make the entry first and then put the attributes on it; a failed call is
 * recorded as a non-fatal test failure, and the path is returned regardless. The destructor undoes
 * the attributes throughout the tree.
 */
#include "WinFolder.h"

#include <windows.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace win32test {

namespace {

// Takes the attributes off path and everything below it.
void ClearAttributes(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Following these two entries would recurse into the same folder or climb out of it.
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L'\\' + name;
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            // The entry was read before the reset above, so its directory bit still holds.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ClearAttributes(child);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
}

void SetAttributes(const std::string& path, unsigned long attributes) {
    if (attributes && !SetFileAttributesW(Wide(path).c_str(), attributes))
        ADD_FAILURE() << "SetFileAttributesW " << path << ": " << LastError();
}

} // namespace

// The conversions go through the standard library, not through the platform layer's own, so that
// a fault there shows in the tests rather than being repeated by them.
std::wstring Wide(const std::string& text) {
    try {
        // Each byte becomes one char8_t, so the path decodes UTF-8 rather than the code page:
        // bytes C3 A9 give the single unit 00E9.
        return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "not UTF-8: " << text << ": " << error.what();
        return {};
    }
}

std::string Utf8(const std::wstring& text) {
    const std::u8string utf8 = std::filesystem::path(text).u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string LastError() {
    return "error " + std::to_string(GetLastError());
}

WinFolder::~WinFolder() {
    // Runs before tree_ is destroyed, since members go after the destructor's body.
    ClearAttributes(Wide(Root()));
}

std::string WinFolder::File(const std::string& relative, const std::string& content,
                            unsigned long attributes) const {
    const std::string path = Path(relative);
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "CreateFileW " << path << ": " << LastError();
        return path;
    }
    DWORD written = 0;
    // Empty content skips the write; a short write counts as a failure too.
    if (!content.empty() &&
        (!WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
         written != content.size()))
        ADD_FAILURE() << "WriteFile " << path << ": " << LastError();
    CloseHandle(file);
    // Zero attributes change nothing, leaving the file normal as created.
    SetAttributes(path, attributes);
    return path;
}

std::string WinFolder::Dir(const std::string& relative, unsigned long attributes) const {
    const std::string path = Path(relative);
    if (!CreateDirectoryW(Wide(path).c_str(), nullptr))
        ADD_FAILURE() << "CreateDirectoryW " << path << ": " << LastError();
    SetAttributes(path, attributes);
    return path;
}

} // namespace win32test
