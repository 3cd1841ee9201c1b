#include "tvx/linux/DeviceSurvey.h"

#include "text/Printable.h"
#include "tvx/linux/JoystickDevice.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>

namespace tvx {
namespace {

std::string HapticFeatureNames(unsigned int features, bool canRumble)
{
    struct Named {
        unsigned int bit;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {SDL_HAPTIC_SINE, "sine"},           {SDL_HAPTIC_TRIANGLE, "triangle"},
        {SDL_HAPTIC_SAWTOOTHUP, "saw-up"},   {SDL_HAPTIC_SAWTOOTHDOWN, "saw-down"},
        {SDL_HAPTIC_CONSTANT, "constant"},   {SDL_HAPTIC_LEFTRIGHT, "left-right"},
        {SDL_HAPTIC_SPRING, "spring"},       {SDL_HAPTIC_DAMPER, "damper"},
        {SDL_HAPTIC_GAIN, "gain"},           {SDL_HAPTIC_AUTOCENTER, "autocentre"},
    };
    std::string names;
    for (const Named& n : kNames)
        if (features & n.bit)
            names += (names.empty() ? "" : " ") + std::string(n.name);
    if (canRumble)
        names += names.empty() ? "rumble" : " rumble";
    return names.empty() ? "none" : names;
}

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

const JoystickSurvey* JoystickOn(const DeviceSurvey& survey, const std::string& node)
{
    for (const JoystickSurvey& j : survey.joysticks)
        if (j.node == node)
            return &j;
    return nullptr;
}

// The right trigger's binding in SDL's game-controller mapping of joystick `index`: "axis N",
// "button N", or empty when SDL does not know the joystick as a game controller with one.
std::string RightTriggerBinding(int index)
{
    if (!SDL_IsGameController(index))
        return {};
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (!controller)
        return {};
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    SDL_GameControllerClose(controller);
    switch (bind.bindType) {
    case SDL_CONTROLLER_BINDTYPE_AXIS: return "axis " + std::to_string(bind.value.axis);
    case SDL_CONTROLLER_BINDTYPE_BUTTON: return "button " + std::to_string(bind.value.button);
    case SDL_CONTROLLER_BINDTYPE_HAT: return "hat " + std::to_string(bind.value.hat.hat);
    default: return {};
    }
}

std::string AxesText(const std::vector<int>& axes)
{
    std::string text;
    for (std::size_t i = 0; i < axes.size(); ++i)
        text += (i ? " " : "") + std::to_string(i) + "=" + std::to_string(axes[i]);
    return text.empty() ? "none" : text;
}

std::string ThrottleText(const JoystickSurvey& j)
{
    std::string text = ThrottleControlName(j.throttle.choice);
    if (!j.throttle.fallback.empty())
        text += " (TVX_THROTTLE=" + ThrottleChoiceText(j.wantedThrottle) + " cannot be used: " + j.throttle.fallback + ")";
    return text;
}

}  // namespace

DeviceSurvey SurveyDevices(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle)
{
    DeviceSurvey survey;
    WatchDevicesWithoutUdev();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        const bool haptics = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        const bool controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            SDL_Joystick* joystick = SDL_JoystickOpen(i);
            if (!joystick)
                continue;
            JoystickSurvey entry;
            entry.index = i;
            const char* name = SDL_JoystickName(joystick);
            entry.name = name ? name : "";
            const char* path = SDL_JoystickPath(joystick);
            entry.node = path ? path : "";
            JoystickDevice::Feedback feedback = JoystickDevice::Probe(joystick, forced);
            if (feedback.haptic)
                SDL_HapticClose(feedback.haptic);
            entry.facts = feedback.facts;
            entry.decision = feedback.decision;
            SDL_JoystickUpdate();  // the axes' readings at the moment of opening
            for (int axis = 0; axis < SDL_JoystickNumAxes(joystick); ++axis)
                entry.axes.push_back(SDL_JoystickGetAxis(joystick, axis));
            if (controllers)
                entry.rightTrigger = RightTriggerBinding(i);
            entry.wantedThrottle = throttle;
            entry.throttle = ResolveThrottle(throttle, static_cast<int>(entry.axes.size()), !entry.rightTrigger.empty());
            SDL_JoystickClose(joystick);
            if (!survey.autoPick && entry.decision.path != FeedbackPath::None)
                survey.autoPick = i;
            survey.joysticks.push_back(std::move(entry));
        }
        if (controllers)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (haptics)
            SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    survey.nodes = ForceFeedbackEventNodes();
    return survey;
}

std::string FormatSurvey(const DeviceSurvey& survey)
{
    std::string text = "Joysticks and gamepads (SDL):\n";
    if (survey.joysticks.empty())
        text += "  none\n";
    for (const JoystickSurvey& j : survey.joysticks) {
        text += "  joystick:" + std::to_string(j.index) + "  " + text::Quoted(j.name) + "  " + JoystickKindName(j.facts.kind);
        if (!j.node.empty())
            text += "  " + j.node;
        if (!j.facts.driver.empty())
            text += "  driver " + j.facts.driver;
        text += "\n    force feedback: " + HapticFeatureNames(j.facts.hapticFeatures, j.facts.canRumble) + "\n";
        text += "    path: " + std::string(FeedbackPathName(j.decision.path)) + " (" + j.decision.reason + ")\n";
        text += "    axes: " + AxesText(j.axes) + "\n";
        if (!j.rightTrigger.empty())
            text += "    right trigger: " + j.rightTrigger + "\n";
        text += "    throttle: " + ThrottleText(j) + "\n";
    }
    text += "Force-feedback event nodes (kernel):\n";
    if (survey.nodes.empty())
        text += "  none\n";
    for (const EventNode& node : survey.nodes) {
        text += "  " + node.path + "  " + text::Quoted(node.name);
        if (!node.driver.empty())
            text += "  driver " + node.driver;
        text += "\n    force feedback: " + ForceFeedbackBitNames(node.ffBits) + "\n";
        text += "    " + OpenState(node);
        if (const JoystickSurvey* j = JoystickOn(survey, node.path))
            text += ", joystick:" + std::to_string(j->index) + ", path " + FeedbackPathName(j->decision.path);
        else if (node.openError == 0)
            text += ", not a joystick to SDL";
        text += "\n";
    }
    text += "TVX_DEVICE=auto picks: ";
    if (survey.autoPick) {
        const JoystickSurvey& j = survey.joysticks[static_cast<std::size_t>(*survey.autoPick)];
        text += "joystick:" + std::to_string(j.index) + " " + text::Quoted(j.name) + " (" + FeedbackPathName(j.decision.path) + ")\n";
    } else {
        text += "the emulated mouse (sound)\n";
        const std::string why = ExplainFallback(survey);
        if (!why.empty())
            text += "  " + why + "\n";
    }
    return text;
}

std::string ExplainFallback(const DeviceSurvey& survey)
{
    std::string denied;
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
