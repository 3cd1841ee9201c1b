/*
 * Hands FactoryFromEnvironment the Windows pieces: OpenJoystickDevice opens a joystick, and a
 * device survey with no forced path explains the fallback.
 */
#include "tvx/windows/EnvironmentDevice.h"

#include "tvx/sdl/EnvironmentChoices.h"
#include "tvx/windows/DeviceSurvey.h"
#include "tvx/windows/JoystickDevice.h"

namespace tvx {

DeviceFactory EnvironmentDeviceFactory()
{
    return FactoryFromEnvironment(
        [](int index, std::optional<FeedbackPath> forced, std::string& why, const ThrottleChoice& throttle) {
            return OpenJoystickDevice(index, forced, why, throttle);
        },
        [] { return ExplainFallback(SurveyDevices(std::nullopt)); });
}

// Unlike the fallback's survey, this report's survey carries the forced path and the throttle
// choice.
std::string DevicesReport(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle)
{
    return FormatSurvey(SurveyDevices(forced, throttle));
}

}  // namespace tvx
