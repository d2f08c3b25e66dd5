/*
 * Puts the POSIX calls for the current directory behind one shared object without state.
 */
#include "CurrentDirectory.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

class PosixCurrentDirectory final : public CurrentDirectory {
public:
    bool Change(const std::string& path) override { return ::chdir(path.c_str()) == 0; }

    std::string Get() override {
        // Given no buffer, getcwd allocates one as long as the path needs, which free must
        // release.
        const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
        return path ? std::string(path.get()) : std::string();
    }
};

} // namespace

CurrentDirectory& CurrentDirectory::Default() {
    static PosixCurrentDirectory instance;
    return instance;
}

} // namespace platform
