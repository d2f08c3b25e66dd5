#pragma once

#include <QIcon>

namespace qtui {

// The icon of the window and of the program's taskbar entry.
QIcon ProgramIcon();

} // namespace qtui
