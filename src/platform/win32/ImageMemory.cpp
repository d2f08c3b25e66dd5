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
    return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreeImage(void* memory, std::size_t) {
    if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace platform
