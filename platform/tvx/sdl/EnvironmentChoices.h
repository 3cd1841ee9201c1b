#pragma once
// What the environment asks of the device, read the same way on every system (TVX_DEVICE,
// TVX_FEEDBACK, TVX_THROTTLE), and the device factory it makes with a system's own joysticks.

#include "tvx/DeviceChoice.h"
#include "tvx/Library.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tvx {

// TVX_DEVICE read; null with a message for a value it does not know.
std::optional<DeviceChoice> DeviceChoiceFromEnvironment(std::string& error);

// TVX_FEEDBACK read into `forced`; false with a message for a value it does not know.
bool FeedbackOverrideFromEnvironment(std::optional<FeedbackPath>& forced, std::string& error);

// TVX_THROTTLE read into `choice`; false with a message for a value it does not know.
bool ThrottleChoiceFromEnvironment(ThrottleChoice& choice, std::string& error);

// A system's joysticks: opening joystick `index` (-1: the first with force feedback), and, when
// TVX_DEVICE=auto finds none to play on, one line on what it could not use (empty: nothing).
using JoystickOpener = std::function<std::unique_ptr<DeviceBackend>(
    int index, std::optional<FeedbackPath> forced, std::string& why, const ThrottleChoice& throttle)>;
using FallbackExplainer = std::function<std::string()>;

// The device TVX_DEVICE chooses (see DeviceChoice.h): a joystick through `open`, the emulated
// mouse, none, or a simulated one; TVX_FEEDBACK and TVX_THROTTLE are handed to `open`.
DeviceFactory FactoryFromEnvironment(JoystickOpener open, FallbackExplainer explain);

}  // namespace tvx
