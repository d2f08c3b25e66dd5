// The main of the headless test binaries. On Linux a test that does not choose a sound driver gets
// SDL's dummy driver, so no test plays through the machine's own device, whichever way it is run.
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifndef _WIN32
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
