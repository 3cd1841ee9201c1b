#include "tvx/linux/EnvironmentDevice.h"

#include "tvx/DeviceChoice.h"
#include "tvx/linux/DeviceSurvey.h"
#include "tvx/linux/EventNodes.h"
#include "tvx/linux/JoystickDevice.h"
#include "tvx/sdl/SoundMouse.h"

#include <cstdlib>

namespace tvx {

bool FeedbackOverrideFromEnvironment(std::optional<FeedbackPath>& forced, std::string& error)
{
    const char* text = std::getenv("TVX_FEEDBACK");
    if (ParseFeedbackOverride(text ? text : "", forced, error))
        return true;
    error = "TVX_FEEDBACK: " + error;
    return false;
}

bool ThrottleChoiceFromEnvironment(ThrottleChoice& choice, std::string& error)
{
    const char* text = std::getenv("TVX_THROTTLE");
    std::optional<ThrottleChoice> parsed = ParseThrottleChoice(text ? text : "", error);
    if (!parsed) {
        error = "TVX_THROTTLE: " + error;
        return false;
    }
    choice = *parsed;
    return true;
}

std::optional<DeviceChoice> DeviceChoiceFromEnvironment(std::string& error)
{
    const char* text = std::getenv("TVX_DEVICE");
    std::optional<DeviceChoice> choice = ParseDeviceChoice(text ? text : "", error);
    if (!choice)
        error = "TVX_DEVICE: " + error;
    return choice;
}

DeviceFactory EnvironmentDeviceFactory()
{
    return [](std::string& why) -> std::unique_ptr<DeviceBackend> {
        std::optional<DeviceChoice> choice = DeviceChoiceFromEnvironment(why);
        if (!choice)
            return nullptr;
        std::optional<FeedbackPath> forced;
        ThrottleChoice throttle;
        if (!FeedbackOverrideFromEnvironment(forced, why) || !ThrottleChoiceFromEnvironment(throttle, why))
            return nullptr;
        switch (choice->mode) {
        case DeviceChoice::Mode::None:
            why = "TVX_DEVICE=none";
            return nullptr;
        case DeviceChoice::Mode::Mouse:
            return OpenSoundMouse(why);
        case DeviceChoice::Mode::Joystick:
            return OpenJoystickDevice(choice->joystickIndex, forced, why, throttle);
        case DeviceChoice::Mode::Simulated:
            return SimulatedDeviceFactory(choice->simulated)(why);
        case DeviceChoice::Mode::Auto:
            break;
        }
        if (auto joystick = OpenJoystickDevice(-1, forced, why, throttle))
            return joystick;
        // Nothing to play on: say why when a device is there that Zorbo could not use. Only the
        // event nodes tell that; the joysticks were just looked at and need not be opened again.
        DeviceSurvey nodes;
        nodes.nodes = ForceFeedbackEventNodes();
        if (std::string explanation = ExplainFallback(nodes); !explanation.empty())
            Report(explanation);
        return OpenSoundMouse(why);
    };
}

std::string DevicesReport(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle)
{
    return FormatSurvey(SurveyDevices(forced, throttle));
}

}  // namespace tvx
