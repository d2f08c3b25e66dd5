#pragma once

#include "QtHost.h"

namespace qttest {

// The Qt host every drawing-layer test shares (one QApplication per process).
extern qtui::QtHost* host;

} // namespace qttest
