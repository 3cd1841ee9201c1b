#pragma once
// The device information record as each joystick fills it.

#include "dinput/DirectInput.h"

#include <string_view>

namespace dinput {

// Clears `info` after its dwSize and names the device `name` in both name fields, cut to fit
// their 259 bytes before a whole UTF-8 character: a device's long name keeps no half character.
void FillDeviceInstance(DIDEVICEINSTANCE& info, std::string_view name);

}  // namespace dinput
