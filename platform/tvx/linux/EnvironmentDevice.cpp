#include "tvx/linux/EnvironmentDevice.h"

#include "tvx/linux/DeviceSurvey.h"
#include "tvx/linux/EventNodes.h"
#include "tvx/linux/JoystickDevice.h"
#include "tvx/sdl/EnvironmentChoices.h"

namespace tvx {

DeviceFactory EnvironmentDeviceFactory()
{
    return FactoryFromEnvironment(
        [](int index, std::optional<FeedbackPath> forced, std::string& why, const ThrottleChoice& throttle) {
            return OpenJoystickDevice(index, forced, why, throttle);
        },
        [] {
            // Only the event nodes tell that; the joysticks were just looked at and need not be
            // opened again.
            DeviceSurvey nodes;
            nodes.nodes = ForceFeedbackEventNodes();
            return ExplainFallback(nodes);
        });
}

std::string DevicesReport(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle)
{
    return FormatSurvey(SurveyDevices(forced, throttle));
}

}  // namespace tvx
