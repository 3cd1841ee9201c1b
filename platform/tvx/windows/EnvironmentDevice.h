#pragma once
// The program's devices on Windows (SystemDevices.h): DirectInput's force-feedback devices and
// the XInput pads beside SDL's joysticks; TVX_FEEDBACK=periodic|rumble|constant overrides how a
// joystick plays.

#include "tvx/sdl/SystemDevices.h"
