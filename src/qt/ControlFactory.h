// The drawing layer's choice of widget for each kind of control.
#pragma once

#include "Forms.h"

class QWidget;

namespace qtui {

// Creates the widget for a control as a child of parent, attached to the control as its view. A
// kind of control that no view draws is a fault of the program: std::logic_error.
QWidget* CreateControlWidget(TControl& control, TApplication& application, QWidget* parent);

} // namespace qtui
