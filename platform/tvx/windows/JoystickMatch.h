#pragma once
// Which DirectInput force-feedback device, or which XInput pad, an SDL joystick is.
//
// SDL names a joystick its XInput driver reads "XInput#N", N being the user index XInputSetState
// takes, and one its DirectInput driver reads by DirectInput's own device interface path. Zorbo
// keeps SDL off DirectInput (it would take force-feedback devices exclusively for itself) and off
// RawInput (which only guesses a pad's XInput user), see PrepareSdlJoysticks; SDL's other drivers
// (Windows.Gaming.Input, HIDAPI) give no path DirectInput knows. Then the USB ids decide, the
// n-th joystick of a model being the n-th DirectInput device of that model, and an Xbox
// controller SDL gives a player index to is the XInput pad of that user.

#include "tvx/windows/DirectInputDevices.h"
#include "tvx/windows/XInputPad.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

// What SDL tells of a joystick.
struct JoystickIdentity {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::string path;         // SDL_JoystickPath; empty when it has none
    int playerIndex = -1;     // SDL_JoystickGetPlayerIndex
    bool xbox = false;        // SDL takes it for an Xbox controller
    int sameModelBefore = 0;  // joysticks with the same ids before it in SDL's list
};

struct JoystickMatch {
    std::optional<std::size_t> forceDevice;  // into the list of DirectInput devices
    std::optional<unsigned> xinputUser;
};

JoystickMatch MatchJoystick(const JoystickIdentity& joystick, const std::vector<ForceDeviceInfo>& devices,
                            const std::array<bool, kXInputUsers>& pads);

}  // namespace tvx
