#pragma once
// The devices the program itself plays on, as each system finds them: tvx/linux on Linux,
// tvx/windows on Windows. The settings are read the same way everywhere:
//   TVX_DEVICE    which device (see DeviceChoice.h)
//   TVX_FEEDBACK  how a joystick plays: its own periodic effect, rumble or constant force
//   TVX_THROTTLE  the control read as a joystick's throttle

#include "tvx/DeviceChoice.h"
#include "tvx/Library.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <optional>
#include <string>

namespace tvx {

// The device factory of the real program: the device TVX_DEVICE chooses, a real joystick or
// gamepad with force feedback, the emulated mouse, none, or a simulated one.
DeviceFactory EnvironmentDeviceFactory();

// TVX_DEVICE read; null with a message for a value it does not know.
std::optional<DeviceChoice> DeviceChoiceFromEnvironment(std::string& error);

// TVX_FEEDBACK read into `forced`; false with a message for a value it does not know.
bool FeedbackOverrideFromEnvironment(std::optional<FeedbackPath>& forced, std::string& error);

// TVX_THROTTLE read into `choice`; false with a message for a value it does not know.
bool ThrottleChoiceFromEnvironment(ThrottleChoice& choice, std::string& error);

// What `zorbo --devices` prints: every device the program could play on, how it would play on
// each, and which one TVX_DEVICE=auto picks.
std::string DevicesReport(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle);

}  // namespace tvx
