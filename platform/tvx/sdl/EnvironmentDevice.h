#pragma once

#include "tvx/Library.h"

namespace tvx {

// The device factory of the real program: the device TVX_DEVICE chooses (see DeviceChoice.h),
// a real joystick or gamepad with force feedback, the emulated mouse, none, or a simulated one.
DeviceFactory EnvironmentDeviceFactory();

}  // namespace tvx
