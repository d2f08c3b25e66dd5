#include "ImageMemory.h"

#include <algorithm>
#include <cstdint>
#include <windows.h>

namespace platform {

std::size_t AvailableMemory(const std::string&) {
    // What can still be committed without the system paging others out: the least of the
    // physical memory free and what the commit limit still allows.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return SIZE_MAX;
    const DWORDLONG least = std::min(status.ullAvailPhys, status.ullAvailPageFile);
    return least > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(least);
}

void* AllocateImage(std::size_t size) {
    if (size == 0 || size > AvailableMemory()) return nullptr;
    auto* memory =
        static_cast<char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!memory) return nullptr;
    // Each page made present here, where a fault costs least: one taken inside the read that
    // fills the memory costs the system more.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize ? system.dwPageSize : 4096;
    for (std::size_t at = 0; at < size; at += page)
        memory[at] = 0;
    return memory;
}

void FreeImage(void* memory, std::size_t) {
    if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace platform
