// What the process's environment must hold for the services, set once at start: the environment
// may not change once other threads run, since any of them may read it meanwhile.
#pragma once

namespace platform::posix {

// Thread: the main thread, before any other thread starts.
void PrepareEnvironment();

} // namespace platform::posix
