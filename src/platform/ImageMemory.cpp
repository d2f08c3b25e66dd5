#include "ImageMemory.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

// What the system can still hand out without swapping or waking the OOM killer; SIZE_MAX when
// it does not say.
std::size_t AvailableMemory() {
    std::FILE* meminfo = std::fopen("/proc/meminfo", "re");
    if (!meminfo) return SIZE_MAX;
    unsigned long long kib = 0;
    char line[128];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, meminfo))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
    std::fclose(meminfo);
    return found && kib < SIZE_MAX / 1024 ? static_cast<std::size_t>(kib * 1024) : SIZE_MAX;
}

} // namespace

void* AllocateImage(std::size_t size) {
    if (size == 0 || size > SIZE_MAX - HugePage || size > AvailableMemory()) return nullptr;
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
    if (memory) ::munmap(memory, size);
}

} // namespace platform
