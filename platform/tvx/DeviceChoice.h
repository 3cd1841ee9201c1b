#pragma once
// Which device CreateDevice opens, as TVX_DEVICE says:
//   auto          the first force-feedback joystick or gamepad, else the emulated mouse (default)
//   joystick      the first force-feedback joystick or gamepad, or none
//   joystick:N    SDL joystick number N, when it has force feedback
//   mouse         the emulated force-feedback mouse, played as sound
//   none          no device at all
//   sim[:ITEM,...] a simulated device, ITEMs being
//                 mouse | joystick=NAME | kind=N | name=NAME |
//                 fault=device|axis-x|axis-y|effect-create|effect-start|effect-change|
//                       state-lost|state-error

#include "tvx/SimulatedDevice.h"

#include <memory>
#include <optional>
#include <string>

namespace tvx {

struct DeviceChoice {
    enum class Mode { Auto, Joystick, Mouse, None, Simulated };
    Mode mode = Mode::Auto;
    int joystickIndex = -1;                         // Joystick: -1 for the first with force feedback
    std::shared_ptr<SimulatedDeviceState> simulated;  // Simulated
};

// Null, with the reason in `error`, for a text that names no choice.
std::optional<DeviceChoice> ParseDeviceChoice(const std::string& text, std::string& error);

}  // namespace tvx
