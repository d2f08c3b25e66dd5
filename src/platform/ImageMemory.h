// Fresh memory for a file's whole content, obtained so that filling it costs little more than
// the copy: huge pages where the system has them, every page made present up front.
#pragma once

#include <cstddef>

namespace platform {

// size bytes of writable memory, or nullptr when the system cannot give that much.
void* AllocateImage(std::size_t size);
// Gives back what AllocateImage(size) returned.
void FreeImage(void* memory, std::size_t size);

} // namespace platform
