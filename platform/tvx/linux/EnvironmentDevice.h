#pragma once
// The program's devices on Linux (SystemDevices.h): TVX_FEEDBACK=periodic|rumble|constant
// overrides how a joystick plays, the kernel's event nodes tell what SDL cannot.

#include "tvx/sdl/SystemDevices.h"
