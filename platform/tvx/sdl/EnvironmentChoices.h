#pragma once
// The device factory the environment's settings make (SystemDevices.h), the same on every
// system but for how the system opens its joysticks. The settings themselves are read here too.

#include "tvx/sdl/SystemDevices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tvx {

// A system's joysticks: opening joystick `index` (-1: the first with force feedback), and, when
// TVX_DEVICE=auto finds none to play on, one line on what it could not use (empty: nothing).
using JoystickOpener = std::function<std::unique_ptr<DeviceBackend>(
    int index, std::optional<FeedbackPath> forced, std::string& why, const ThrottleChoice& throttle)>;
using FallbackExplainer = std::function<std::string()>;

// The device TVX_DEVICE chooses (see DeviceChoice.h): a joystick through `open`, the emulated
// mouse, none, or a simulated one; TVX_FEEDBACK and TVX_THROTTLE are handed to `open`.
DeviceFactory FactoryFromEnvironment(JoystickOpener open, FallbackExplainer explain);

}  // namespace tvx
