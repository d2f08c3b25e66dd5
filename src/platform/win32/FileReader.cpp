#include "FileReader.h"

#include "LongPath.h"
#include "Waiting.h"
#include "WideText.h"

#include <algorithm>

namespace platform {

namespace {

HANDLE AsHandle(FileReader::Handle file) {
    return reinterpret_cast<HANDLE>(file);
}

class Win32FileReader final : public FileReader {
public:
    // Read access, shared with writers but not with readers: while the file is open others may
    // write to it but not read it, and it cannot be opened while another reads it.
    Handle Open(const std::string& name) override {
        const auto wide = win32::SystemPath(name);
        if (!wide) return NoFile;
        // Opened and looked at in one hand-off.
        const HANDLE file = win32::WaitFor(
            [&] {
                const HANDLE opened =
                    CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (opened == INVALID_HANDLE_VALUE) return opened;
                // Only a file on a disk is read: a device (CON, a serial port) or a pipe by a
                // file's name could block the read or never end. The basic information alone: the
                // whole information asks the volume for its serial number too, which costs Wine
                // more than the read of a megabyte.
                FILE_BASIC_INFO information{};
                if (GetFileType(opened) != FILE_TYPE_DISK ||
                    !GetFileInformationByHandleEx(opened, FileBasicInfo, &information,
                                                  sizeof information) ||
                    (information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    CloseHandle(opened);
                    return INVALID_HANDLE_VALUE;
                }
                return opened;
            },
            INVALID_HANDLE_VALUE);
        if (file == INVALID_HANDLE_VALUE) return NoFile;
        return reinterpret_cast<Handle>(file);
    }

    std::int64_t Size(Handle file) override {
        LARGE_INTEGER size{};
        if (!win32::WaitFor([&] { return GetFileSizeEx(AsHandle(file), &size); }, FALSE)) return -1;
        return size.QuadPart;
    }

    std::int64_t Read(Handle file, void* buffer, std::int64_t count) override {
        // One ReadFile moves at most 4 GiB - 1 bytes, so a larger file takes several.
        auto* at = static_cast<char*>(buffer);
        std::int64_t done = 0;
        while (done < count) {
            const DWORD asked = static_cast<DWORD>(std::min<std::int64_t>(count - done, MAXDWORD));
            DWORD got = 0;
            if (!win32::WaitFor(
                    [&] { return ReadFile(AsHandle(file), at + done, asked, &got, nullptr); },
                    FALSE) ||
                got == 0)
                break;
            done += got;
        }
        return done;
    }

    void Close(Handle file) override {
        if (file != NoFile) win32::WaitFor([&] { return CloseHandle(AsHandle(file)); }, FALSE);
    }
};

} // namespace

FileReader& FileReader::Default() {
    static Win32FileReader reader;
    return reader;
}

} // namespace platform
