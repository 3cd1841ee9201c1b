/*
 * Builds the text `--devices` prints for each joystick, and reads from an open SDL joystick what
 * that text needs. That is its axes, the right trigger's binding when the game-controller
 * subsystem runs, and the throttle TVX_THROTTLE would resolve to. ReadSurveyed moves
 * ReadJoystick's readings into a survey entry. JoystickText formats the entry's first line and
 * hands its fields to JoystickDetails, and AutoPickText closes the survey with the auto choice.
 */
#include "tvx/sdl/JoystickSurveyText.h"

#include "text/Printable.h"

namespace tvx {
namespace {

// The right trigger's binding in SDL's game-controller mapping of joystick `index`: "axis N",
// "button N", or empty when SDL does not know the joystick as a game controller with one.
std::string RightTriggerBinding(int index)
{
    // The mapping is looked up only for devices SDL knows as game controllers; otherwise, or when
    // the controller cannot be opened, the binding is empty.
    if (!SDL_IsGameController(index))
        return {};
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (!controller)
        return {};
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // The bind is a value copied out before the handle is closed, so closing straight away loses
    // nothing.
    SDL_GameControllerClose(controller);
    switch (bind.bindType) {
    case SDL_CONTROLLER_BINDTYPE_AXIS: return "axis " + std::to_string(bind.value.axis);
    case SDL_CONTROLLER_BINDTYPE_BUTTON: return "button " + std::to_string(bind.value.button);
    // A hat binding gives only the hat's number, not its direction mask.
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

std::string ThrottleText(const ThrottleResolution& throttle, const ThrottleChoice& wanted)
{
    std::string text = ThrottleControlName(throttle.choice);
    // The wanted choice is spelled out only when a fallback reason exists; otherwise only the
    // control in use is named.
    if (!throttle.fallback.empty())
        text += " (TVX_THROTTLE=" + ThrottleChoiceText(wanted) + " cannot be used: " + throttle.fallback + ")";
    return text;
}

}  // namespace

std::string HapticFeatureNames(unsigned int features, bool canRumble)
{
    struct Named {
        unsigned int bit;
        const char* name;
    };
    // Names come out in this table's order, not in bit order, and rumble, which is not a haptic
    // bit, always comes last.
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

JoystickReadings ReadJoystick(SDL_Joystick* joystick, int index, bool controllers, const ThrottleChoice& wanted)
{
    JoystickReadings readings;
    SDL_JoystickUpdate();  // the axes' readings at the moment of opening
    for (int axis = 0; axis < SDL_JoystickNumAxes(joystick); ++axis)
        readings.axes.push_back(SDL_JoystickGetAxis(joystick, axis));
    if (controllers)
        readings.rightTrigger = RightTriggerBinding(index);
    // The throttle is resolved against the axis count and whether a binding was found, so a
    // joystick read without the controller subsystem counts as having no right trigger.
    readings.throttle = ResolveThrottle(wanted, static_cast<int>(readings.axes.size()), !readings.rightTrigger.empty());
    return readings;
}

std::string JoystickDetails(const FeedbackFacts& facts, const FeedbackDecision& decision, const std::vector<int>& axes,
                            const std::string& rightTrigger, const ThrottleResolution& throttle,
                            const ThrottleChoice& wanted)
{
    // The right-trigger line appears only when there is a binding; every line is indented four
    // spaces and ends in a line break.
    std::string text = "    force feedback: " + HapticFeatureNames(facts.hapticFeatures, facts.canRumble) + "\n";
    text += "    path: " + std::string(FeedbackPathName(decision.path)) + " (" + decision.reason + ")\n";
    text += "    axes: " + AxesText(axes) + "\n";
    if (!rightTrigger.empty())
        text += "    right trigger: " + rightTrigger + "\n";
    text += "    throttle: " + ThrottleText(throttle, wanted) + "\n";
    return text;
}

void ReadSurveyed(SDL_Joystick* joystick, int index, bool controllers, const ThrottleChoice& wanted,
                  SurveyedJoystick& entry)
{
    JoystickReadings readings = ReadJoystick(joystick, index, controllers, wanted);
    entry.axes = std::move(readings.axes);
    entry.rightTrigger = std::move(readings.rightTrigger);
    // The throttle is copied, while the axes and the trigger are moved out of `readings`, which is
    // not used afterwards.
    entry.throttle = readings.throttle;
    entry.wantedThrottle = wanted;
}

std::string JoystickText(const SurveyedJoystick& j, const std::string& more)
{
    // Index, quoted name and kind are separated by two spaces; `more` follows the kind with no
    // separator, so it brings its own spacing.
    return "  joystick:" + std::to_string(j.index) + "  " + text::Quoted(j.name) + "  " +
           JoystickKindName(j.facts.kind) + more + "\n" +
           JoystickDetails(j.facts, j.decision, j.axes, j.rightTrigger, j.throttle, j.wantedThrottle);
}

std::string AutoPickText(const SurveyedJoystick* picked, const std::string& why)
{
    std::string text = "TVX_DEVICE=auto picks: ";
    // A picked joystick gives one line with its index, name and path, and `why` is ignored.
    if (picked)
        return text + "joystick:" + std::to_string(picked->index) + " " + text::Quoted(picked->name) + " (" +
               FeedbackPathName(picked->decision.path) + ")\n";
    text += "the emulated mouse (sound)\n";
    // Without a pick, `why` follows on its own line, indented two spaces, and only when it is not
    // empty.
    if (!why.empty())
        text += "  " + why + "\n";
    return text;
}

}  // namespace tvx
