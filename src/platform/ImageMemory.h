// Fresh memory for a file's whole content, obtained so that filling it costs little more than
// the copy: huge pages where the system has them, every page made present up front.
#pragma once

#include <cstddef>
#include <string>

// GCC and clang say differently that they build with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define PROJECT1_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROJECT1_ADDRESS_SANITIZER 1
#endif
#endif

namespace platform {

// Whether images come from malloc: with AddressSanitizer, whose red zones around malloc'ed
// memory make a read past an image's end an error report (mapped memory has none).
#ifdef PROJECT1_ADDRESS_SANITIZER
inline constexpr bool ImagesFromMalloc = true;
#else
inline constexpr bool ImagesFromMalloc = false;
#endif

// Thread: the main thread (they read the system through its waiting); they keep no state of
// their own.
// size bytes of writable memory, or nullptr when the system cannot give that much.
void* AllocateImage(std::size_t size);
// Gives back what AllocateImage(size) returned.
void FreeImage(void* memory, std::size_t size);

// How much the process can still be given without swapping or running out. On Linux, without
// meeting the kernel's OOM killer: the least of the system's available memory and, for the
// process's control group and every group above it, its memory limit less what it holds beyond
// easily reclaimed file cache (cgroup v2, and the memory controller of cgroup v1); root is the
// folder under which the system's /proc and /sys are read: "/" but in tests. On Windows, the
// least of the free physical memory and what the commit limit still allows. SIZE_MAX when nothing
// sets a bound.
std::size_t AvailableMemory(const std::string& root = "/");

} // namespace platform
