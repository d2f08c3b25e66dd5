#include "FileReader.h"

#include "LongPath.h"
#include "Waiting.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

using namespace posix;

namespace {

// Each system call through WaitFor: on a slow or lost file system any of them may wait long.
class PosixFileReader final : public FileReader {
public:
    Handle Open(const std::string& name) override {
        // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
        const int fd = OpenPath(name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return NoFile;
        struct stat st{};
        if (WaitFor(SYS_fstat, fd, Arg(&st)) != 0 || !S_ISREG(st.st_mode)) {
            Close(fd);
            return NoFile;
        }
        return fd;
    }

    std::int64_t Size(Handle file) override {
        struct stat st{};
        if (WaitFor(SYS_fstat, file, Arg(&st)) != 0) return -1;
        return st.st_size;
    }

    std::int64_t Read(Handle file, void* buffer, std::int64_t count) override {
        // One read() moves at most about 2 GiB, so larger files take several.
        auto* at = static_cast<char*>(buffer);
        std::int64_t done = 0;
        while (done < count) {
            const long n = WaitFor(SYS_read, file, Arg(at + done), count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        return done;
    }

    void Close(Handle file) override { WaitFor(SYS_close, file); }
};

} // namespace

FileReader& FileReader::Default() {
    static PosixFileReader reader;
    return reader;
}

} // namespace platform
