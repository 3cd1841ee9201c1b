/*
 * Reads TVX_DEVICE, TVX_FEEDBACK and TVX_THROTTLE and builds from them a factory that opens a
 * device each time it is called. Each reader puts the variable's name in front of the parser's
 * message. The factory reads all three afresh on every call, before it opens anything, and returns
 * null with the message in `why` on the first bad one. A system supplies only how its joysticks
 * open and the line to report when auto mode finds none to play on.
 */
#include "tvx/sdl/EnvironmentChoices.h"

#include "tvx/sdl/SoundMouse.h"

#include <cstdlib>

namespace tvx {

bool FeedbackOverrideFromEnvironment(std::optional<FeedbackPath>& forced, std::string& error)
{
    const char* text = std::getenv("TVX_FEEDBACK");
    // An unset variable is parsed as empty text, which means auto; on failure `forced` keeps what
    // it held and only `error` gains the prefix.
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
    // `choice` is written only on success, so a bad value leaves the caller's throttle as it was.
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

DeviceFactory FactoryFromEnvironment(JoystickOpener open, FallbackExplainer explain)
{
    return [open = std::move(open), explain = std::move(explain)](std::string& why) -> std::unique_ptr<DeviceBackend> {
        // TVX_DEVICE is checked first, so when several settings are bad `why` names the device.
        std::optional<DeviceChoice> choice = DeviceChoiceFromEnvironment(why);
        if (!choice)
            return nullptr;
        std::optional<FeedbackPath> forced;
        ThrottleChoice throttle;
        // Short-circuit: a bad TVX_FEEDBACK stops TVX_THROTTLE from being read, so `why` holds
        // only the first bad setting.
        if (!FeedbackOverrideFromEnvironment(forced, why) || !ThrottleChoiceFromEnvironment(throttle, why))
            return nullptr;
        switch (choice->mode) {
        case DeviceChoice::Mode::None:
            why = "TVX_DEVICE=none";
            return nullptr;
        case DeviceChoice::Mode::Mouse:
            return OpenSoundMouse(why);
        case DeviceChoice::Mode::Joystick:
            return open(choice->joystickIndex, forced, why, throttle);
        case DeviceChoice::Mode::Simulated:
            return SimulatedDeviceFactory(choice->simulated)(why);
        case DeviceChoice::Mode::Auto:
            break;
        }
        // Auto asks the opener for index -1, the first joystick with force feedback.
        if (auto joystick = open(-1, forced, why, throttle))
            return joystick;
        // Nothing to play on: say why when a device is there that Zorbo could not use.
        if (std::string explanation = explain(); !explanation.empty())
            Report(explanation);
        return OpenSoundMouse(why);
    };
}

}  // namespace tvx
