// The system's headers for the drawing layer. Their MulDiv (the system's rounding) is renamed
// here, so that the form's own MulDiv, which the scaling rule needs, keeps the name.
#pragma once

#define MulDiv SystemMulDiv
#include <windows.h>
#undef MulDiv
