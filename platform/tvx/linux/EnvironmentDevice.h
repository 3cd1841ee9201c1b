#pragma once

#include "tvx/sdl/EnvironmentChoices.h"

namespace tvx {

// The device factory of the real program: the device TVX_DEVICE chooses (see DeviceChoice.h),
// a real joystick or gamepad with force feedback, the emulated mouse, none, or a simulated one;
// TVX_FEEDBACK=periodic|rumble overrides how a joystick plays; TVX_THROTTLE chooses its throttle.
DeviceFactory EnvironmentDeviceFactory();

}  // namespace tvx
