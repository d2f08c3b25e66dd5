// Facts about the running process.
#pragma once

#include <string>

namespace platform {

// Thread: any.
// Full path of the running executable; argv0 when the system does not tell.
std::string ExecutablePath(const char* argv0);

} // namespace platform
