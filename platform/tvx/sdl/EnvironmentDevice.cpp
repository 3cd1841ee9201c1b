/*
 * Builds the factory that opens the device TVX_DEVICE names, reading the variable afresh on every
 * call. A bad value or "none" gives null with the reason in `why`. This factory reads neither
 * TVX_FEEDBACK nor TVX_THROTTLE, and in auto mode it checks for a force-feedback joystick before
 * trying to open one.
 */
#include "tvx/sdl/EnvironmentDevice.h"

#include "tvx/DeviceChoice.h"
#include "tvx/sdl/JoystickDevice.h"
#include "tvx/sdl/SoundMouse.h"

#include <cstdlib>

namespace tvx {

DeviceFactory EnvironmentDeviceFactory()
{
    return [](std::string& why) -> std::unique_ptr<DeviceBackend> {
        const char* text = std::getenv("TVX_DEVICE");
        std::string error;
        std::optional<DeviceChoice> choice = ParseDeviceChoice(text ? text : "", error);
        if (!choice) {
            why = "TVX_DEVICE: " + error;
            return nullptr;
        }
        switch (choice->mode) {
        case DeviceChoice::Mode::None:
            why = "TVX_DEVICE=none";
            return nullptr;
        case DeviceChoice::Mode::Mouse:
            return OpenSoundMouse(why);
        case DeviceChoice::Mode::Joystick:
            return OpenJoystickDevice(choice->joystickIndex, why);
        case DeviceChoice::Mode::Simulated:
            return SimulatedDeviceFactory(choice->simulated)(why);
        case DeviceChoice::Mode::Auto:
            break;
        }
        // Auto opens a joystick only when one with force feedback is present; when there is none,
        // or the open fails, the emulated mouse is opened.
        if (HasForceFeedbackJoystick()) {
            if (auto joystick = OpenJoystickDevice(-1, why))
                return joystick;
        }
        return OpenSoundMouse(why);
    };
}

}  // namespace tvx
