#pragma once

#include "tvx/DeviceChoice.h"
#include "tvx/Library.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <optional>
#include <string>

namespace tvx {

// The device factory of the real program: the device TVX_DEVICE chooses (see DeviceChoice.h),
// a real joystick or gamepad with force feedback, the emulated mouse, none, or a simulated one;
// TVX_FEEDBACK=periodic|rumble overrides how a joystick plays; TVX_THROTTLE chooses its throttle.
DeviceFactory EnvironmentDeviceFactory();

// TVX_DEVICE read; null with a message for a value it does not know.
std::optional<DeviceChoice> DeviceChoiceFromEnvironment(std::string& error);

// TVX_FEEDBACK read into `forced`; false with a message for a value it does not know.
bool FeedbackOverrideFromEnvironment(std::optional<FeedbackPath>& forced, std::string& error);

// TVX_THROTTLE read into `choice`; false with a message for a value it does not know.
bool ThrottleChoiceFromEnvironment(ThrottleChoice& choice, std::string& error);

}  // namespace tvx
