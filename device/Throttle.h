#pragma once
// Turning what the devices report into a throttle of 0 (idle) to 100 (full).

#include "win/WinTypes.h"

namespace device {

// The pointer's height on the primary screen: 100 on the top row, 1 on the bottom row of any
// screen at least 100 rows high. A pointer above or below the primary screen (another monitor)
// gives 100 or 0, the ends of the scale.
int MouseThrottle(LONG y, int screenHeight);

// The joystick's Y axis in -100..100: pushed forward (negative) is throttle, pulled back is idle.
int JoystickThrottle(LONG y);

}  // namespace device
