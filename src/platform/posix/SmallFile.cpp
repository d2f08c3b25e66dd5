/*
 * Reads small files and folder entries by system calls that go through WaitFor. Files are opened,
 * checked and closed here, whereas ForEachEntry leaves the folder's descriptor open for its caller
 * to close.
 */
#include "SmallFile.h"

#include "LongPath.h"
#include "Waiting.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace platform::posix {

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    const int fd = OpenPath(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat status{};
    if (WaitFor(SYS_fstat, fd, Arg(&status)) == 0 && S_ISREG(status.st_mode)) {
        // The buffer grows as the file turns out longer, so a large table takes few reads.
        text.emplace();
        std::size_t size = 0;
        for (;;) {
            // text->size() is the room, size the bytes read. The room goes 4096, 8192 and on up to
            // limit, where the loop ends and the rest of the file is left out.
            if (size == text->size()) {
                if (size == limit) break;
                text->resize(std::min(limit, std::max<std::size_t>(4096, 2 * size)));
            }
            const long n = WaitFor(SYS_read, fd, Arg(text->data() + size), text->size() - size);
            if (n < 0 && errno == EINTR) continue;
            // A failed read drops what came before it, so a part is not taken for the whole.
            if (n < 0) text.reset();
            if (n <= 0) break;
            size += static_cast<std::size_t>(n);
        }
        if (text) text->resize(size);
    }
    WaitFor(SYS_close, fd);
    return text;
}

std::optional<std::string> ReadMountTable(const std::string& root) {
    return ReadSmallFile(root + "/proc/self/mountinfo", MountTableLimit);
}

void ForEachEntry(int folder, const std::function<bool(const dirent64&)>& visit) {
    constexpr std::size_t BufferSize = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[BufferSize]);
    for (;;) {
        const long filled = WaitFor(SYS_getdents64, folder, Arg(buffer.get()), BufferSize);
        if (filled <= 0) return;
        // Entries vary in length, so d_reclen leads to the next. They live in buffer, which the
        // next call overwrites: visit must copy what it keeps.
        for (long at = 0; at < filled;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += entry.d_reclen;
            if (!visit(entry)) return;
        }
    }
}

} // namespace platform::posix
