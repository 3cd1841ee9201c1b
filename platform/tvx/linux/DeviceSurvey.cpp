/*
 * Builds and prints the device report: SurveyDevices opens every joystick SDL lists to record how
 * each would be played, then reads the kernel's force-feedback event nodes; FormatSurvey joins the
 * two lists by node path, and ExplainFallback turns permission refusals on those nodes into one
 * line of advice. The joystick list and the node list are gathered separately, so a node that
 * cannot be opened still shows up, with its errno.
 */
#include "tvx/linux/DeviceSurvey.h"

#include "text/Printable.h"
#include "tvx/linux/JoystickDevice.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>

namespace tvx {
namespace {

// EACCES and EPERM are both treated as permission refusals; any other errno counts as a different
// failure.
bool PermissionDenied(const EventNode& node)
{
    return node.openError == EACCES || node.openError == EPERM;
}

std::string OpenState(const EventNode& node)
{
    if (node.openError == 0)
        return "can be opened";
    if (PermissionDenied(node))
        return "cannot open: permission";
    return std::string("cannot open: ") + std::strerror(node.openError);
}

// Linear search matching an event node's path against the path SDL reported for each joystick;
// null when SDL did not open that node.
const JoystickSurvey* JoystickOn(const DeviceSurvey& survey, const std::string& node)
{
    for (const JoystickSurvey& j : survey.joysticks)
        if (j.node == node)
            return &j;
    return nullptr;
}

}  // namespace

DeviceSurvey SurveyDevices(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle)
{
    DeviceSurvey survey;
    // Must run before SDL's joystick subsystem starts, or SDL keeps relying on udev enumeration.
    WatchDevicesWithoutUdev();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Without the joystick subsystem no joystick is listed, but the event nodes are still read
    // below.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        // Haptics are optional: without them Probe skips the haptic device and can still choose
        // rumble.
        const bool haptics = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        const auto probe = [&](SDL_Joystick* joystick, JoystickSurvey& entry) {
            const char* path = SDL_JoystickPath(joystick);
            entry.node = path ? path : "";
            JoystickDevice::Feedback feedback = JoystickDevice::Probe(joystick, forced);
            // The survey only reads facts, so any haptic device Probe kept open is closed at once.
            if (feedback.haptic)
                SDL_HapticClose(feedback.haptic);
            entry.facts = feedback.facts;
            entry.decision = feedback.decision;
        };
        survey.joysticks = SurveyJoysticks<JoystickSurvey>(throttle, survey.autoPick, probe);
        // The subsystems are released in the reverse order of their start, and haptics only if it
        // actually started.
        if (haptics)
            SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    survey.nodes = ForceFeedbackEventNodes();
    return survey;
}

std::string FormatSurvey(const DeviceSurvey& survey)
{
    std::string text = JoysticksText(survey.joysticks, [](const JoystickSurvey& j) {
        return (j.node.empty() ? "" : "  " + j.node) + (j.facts.driver.empty() ? "" : "  driver " + j.facts.driver);
    });
    text += "Force-feedback event nodes (kernel):\n";
    if (survey.nodes.empty())
        text += "  none\n";
    for (const EventNode& node : survey.nodes) {
        text += "  " + node.path + "  " + text::Quoted(node.name);
        if (!node.driver.empty())
            text += "  driver " + node.driver;
        text += "\n    force feedback: " + ForceFeedbackBitNames(node.ffBits) + "\n";
        text += "    " + OpenState(node);
        // Only an openable node is called "not a joystick to SDL"; an unopenable one would have
        // been out of SDL's reach anyway.
        if (const JoystickSurvey* j = JoystickOn(survey, node.path))
            text += ", joystick:" + std::to_string(j->index) + ", path " + FeedbackPathName(j->decision.path);
        else if (node.openError == 0)
            text += ", not a joystick to SDL";
        text += "\n";
    }
    return text + AutoPickText(survey.joysticks, survey.autoPick, [&] { return ExplainFallback(survey); });
}

std::string ExplainFallback(const DeviceSurvey& survey)
{
    std::string denied;
    // Every permission-denied node is named, comma-separated; nodes failing with other errors add
    // nothing, so the result is empty if none was denied.
    for (const EventNode& node : survey.nodes)
        if (PermissionDenied(node))
            denied += (denied.empty() ? "" : ", ") + node.path + " (" + text::Quoted(node.name) + ")";
    if (!denied.empty())
        return "cannot open " + denied +
               ": permission denied, so the emulated mouse plays instead. Make the device yours: "
               "add yourself to the group of the device file (sudo usermod -aG input $USER, then log in "
               "again) or add a udev rule for it (README: \"The joystick is not found\")";
    return {};
}

}  // namespace tvx
