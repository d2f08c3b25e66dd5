// Opening files for reading: the wave player's file stream goes through here, so a test can put
// a file in place that changes between taking its size and reading it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Thread: the main thread only.
class FileReader {
public:
    // A file descriptor on POSIX, a file handle on Windows (whose INVALID_HANDLE_VALUE is -1).
    using Handle = std::intptr_t;
    static constexpr Handle NoFile = -1;

    // Opens an existing regular file for reading; NoFile when it cannot be opened or is not a
    // regular file (a directory, FIFO, device or socket is never opened for reading).
    virtual Handle Open(const std::string& name) = 0;
    // The file's size in bytes; -1 when it cannot be taken.
    virtual std::int64_t Size(Handle file) = 0;
    // Reads up to count bytes; stops early only at the end of the file or on an error.
    virtual std::int64_t Read(Handle file, void* buffer, std::int64_t count) = 0;
    virtual void Close(Handle file) = 0;

    static FileReader& Default();

protected:
    ~FileReader() = default;
};

} // namespace platform
