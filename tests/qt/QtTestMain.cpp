// Runs the drawing-layer tests on Qt's offscreen platform, with one host for all of them.
#include "QtTestMain.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace qttest {

qtui::QtHost* host = nullptr;

} // namespace qttest

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    qtui::QtHost host(argv[0]);
    qttest::host = &host;
    return RUN_ALL_TESTS();
}
