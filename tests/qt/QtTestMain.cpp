// Runs the drawing-layer tests on Qt's offscreen platform, with one host for all of them and the
// fake sound service in place: a window that plays does so into the fake, never into a device.
#include "QtTestMain.h"

#include "FakeSoundOutput.h"
#include "Service.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace qttest {

qtui::QtHost* host = nullptr;

} // namespace qttest

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Should anything reach past the fake to SDL, it finds the silent driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    testsupport::FakeSoundOutput sound;
    const platform::Service<platform::SoundOutput>::Replace soundInPlace(sound);
    qtui::QtHost host(argv[0]);
    qttest::host = &host;
    return RUN_ALL_TESTS();
}
