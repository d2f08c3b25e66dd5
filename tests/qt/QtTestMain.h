#pragma once

#include "QtHost.h"

namespace qttest {

// The Qt host every drawing-layer test shares (one QApplication per process).
extern qtui::QtHost* host;

// Why a test of the window served during a call is skipped where no worker can be made: a call
// there is made in place (tested headless), and the window is not served meanwhile.
inline constexpr const char* NoWorker = "no worker for calls here: they are made in place";

} // namespace qttest
