#pragma once
// Every device Zorbo could play the engine on under Windows, and what it would do with each:
// what `zorbo --devices` shows, and what Zorbo says when it falls back to the emulated mouse.
// The joysticks are SDL's, as on Linux; beside them stand DirectInput's force-feedback devices
// and the XInput pads where Linux has its event nodes.

#include "tvx/sdl/JoystickSurveyText.h"
#include "tvx/windows/DirectInputDevices.h"
#include "tvx/windows/SystemInputApis.h"
#include "tvx/windows/XInputPad.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

struct JoystickSurvey : SurveyedJoystick {
    std::optional<std::size_t> forceDevice;  // its DirectInput device, in DeviceSurvey::forceDevices
    std::optional<unsigned> xinputUser;      // its XInput pad
};

struct DeviceSurvey {
    std::vector<JoystickSurvey> joysticks;
    std::vector<ForceDeviceInfo> forceDevices;  // DirectInput's game controllers with force feedback
    std::string directInputError;               // why there is no list, when DirectInput failed
    std::array<bool, kXInputUsers> pads{};      // which XInput users have a pad
    std::optional<int> autoPick;                // the joystick number TVX_DEVICE=auto opens
};

// Opens every joystick SDL sees (and closes it again) and lists DirectInput's devices and the
// XInput pads; `throttle` is the throttle TVX_THROTTLE asks for.
DeviceSurvey SurveyDevices(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle = {},
                           std::shared_ptr<InputApis> apis = SystemInputApis());

// The text of `zorbo --devices`.
std::string FormatSurvey(const DeviceSurvey& survey);

// When TVX_DEVICE=auto finds no joystick to play on: one line naming the force-feedback devices
// DirectInput has that SDL does not read, or empty when there is nothing to explain.
std::string ExplainFallback(const DeviceSurvey& survey);

}  // namespace tvx
