#include "ImageMemory.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

// Images from malloc are the fuzzer's and the tests': many and small. Asking the system about
// memory costs more than loading such an image, so only larger ones are checked.
constexpr std::size_t CheckedFrom = std::size_t{64} << 20;

} // namespace

void* AllocateImage(std::size_t size) {
    if (size == 0 || size > SIZE_MAX - HugePage) return nullptr;
    if constexpr (ImagesFromMalloc) {
        if (size >= CheckedFrom && size > AvailableMemory()) return nullptr;
        return std::malloc(size);
    }
    if (size > AvailableMemory()) return nullptr;
    // Map a little more so the image can start on a huge-page boundary, then trim the ends.
    const bool huge = size >= HugePage;
    const std::size_t mapped = huge ? size + HugePage : size;
    void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    auto* start = static_cast<char*>(map);
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(map);
        const std::size_t lead = (HugePage - address % HugePage) % HugePage;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t used = (size + page - 1) / page * page;
        if (lead) ::munmap(start, lead);
        if (mapped - lead > used) ::munmap(start + lead + used, mapped - lead - used);
        start += lead;
        ::madvise(start, size, MADV_HUGEPAGE);
    }
    // Fault every page in now, in one call, instead of one fault per page during the read.
    // Kernels without MADV_POPULATE_WRITE say EINVAL; the read then faults the pages in.
    if (::madvise(start, size, MADV_POPULATE_WRITE) != 0 && errno != EINVAL) {
        FreeImage(start, size);
        return nullptr;
    }
    return start;
}

void FreeImage(void* memory, std::size_t size) {
    if constexpr (ImagesFromMalloc)
        std::free(memory);
    else if (memory)
        ::munmap(memory, size);
}

} // namespace platform
