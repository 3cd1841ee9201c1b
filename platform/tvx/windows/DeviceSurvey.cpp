/*
 * Gathers what the program can see for force feedback and formats it as text. SurveyDevices lists
 * DirectInput's force-feedback devices and the connected XInput pads. It then opens the SDL
 * joysticks, and each probe links a joystick to a DirectInput device by instance id and to an
 * XInput user. FormatSurvey prints joysticks, devices and pads, and for each device or pad the
 * joystick that reads it. The auto-pick explanation ends the text, and ExplainFallback lists the
 * devices that no joystick was matched to.
 */
#include "tvx/windows/DeviceSurvey.h"

#include "text/Printable.h"
#include "tvx/windows/JoystickDevice.h"

#include <SDL.h>

#include <cstdio>

namespace tvx {
namespace {

std::string EffectNames(unsigned effects)
{
    struct Named {
        unsigned bit;
        const char* name;
    };
    // Entries are listed in ForceEffectBits order, which sets the order of the names:
    // sine|constant gives "sine constant".
    static constexpr Named kNames[] = {
        {kForceSine, "sine"},         {kForceSquare, "square"},         {kForceTriangle, "triangle"},
        {kForceSawtoothUp, "saw-up"}, {kForceSawtoothDown, "saw-down"}, {kForceConstant, "constant"},
    };
    std::string names;
    for (const Named& n : kNames)
        if (effects & n.bit)
            names += (names.empty() ? "" : " ") + std::string(n.name);
    return names.empty() ? "none Zorbo plays" : names;
}

std::string UsbIds(const ForceDeviceInfo& device)
{
    // "%04x:%04x" takes 9 characters plus the terminator. For example, vendor 0x1234 and product
    // 0x00ab give "1234:00ab".
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", device.vendor, device.product);
    return ids;
}

// Returns the first joystick the predicate accepts for `which`, or null. OnForceDevice and OnPad
// are the two predicates.
const JoystickSurvey* JoystickWhere(const DeviceSurvey& survey, bool (*is)(const JoystickSurvey&, unsigned),
                                    unsigned which)
{
    for (const JoystickSurvey& j : survey.joysticks)
        if (is(j, which))
            return &j;
    return nullptr;
}

bool OnForceDevice(const JoystickSurvey& j, unsigned device)
{
    return j.forceDevice == device;
}

bool OnPad(const JoystickSurvey& j, unsigned user)
{
    return j.xinputUser == user;
}

std::string JoystickAndPath(const JoystickSurvey& j)
{
    return "joystick:" + std::to_string(j.index) + ", path " + FeedbackPathName(j.decision.path);
}

}  // namespace

DeviceSurvey SurveyDevices(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle,
                           std::shared_ptr<InputApis> apis)
{
    DeviceSurvey survey;
    // The DirectInput list and the pads are gathered before SDL is touched, so they are reported
    // even when the joystick subsystem cannot start.
    survey.forceDevices = ListForceDevices(*apis, survey.directInputError);
    survey.pads = ConnectedXInputPads(*apis);
    PrepareSdlJoysticks();
    // When the subsystem fails, the survey has no joysticks. Every device and pad is then reported
    // as not a joystick to SDL.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return survey;
    const auto probe = [&](SDL_Joystick* joystick, JoystickSurvey& entry) {
        const JoystickDevice::Feedback feedback = JoystickDevice::Probe(joystick, forced, *apis);
        // Records the index of the device whose instance id matches the probed device. With no
        // probed device the loop does not run and forceDevice stays empty.
        for (std::size_t d = 0; feedback.device && d < survey.forceDevices.size(); ++d)
            if (survey.forceDevices[d].instance == feedback.device->instance)
                entry.forceDevice = d;
        entry.xinputUser = feedback.xinputUser;
        entry.facts = feedback.facts;
        entry.decision = feedback.decision;
    };
    survey.joysticks = SurveyJoysticks<JoystickSurvey>(throttle, survey.autoPick, probe);
    // Balances the SDL_InitSubSystem above, so the survey leaves SDL's joystick subsystem as it
    // found it.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return survey;
}

std::string FormatSurvey(const DeviceSurvey& survey)
{
    std::string text = JoysticksText(survey.joysticks, [](const JoystickSurvey& j) {
        // The test is on the optional, so a joystick on device index 0 still shows "DirectInput".
        return std::string(j.forceDevice ? "  DirectInput" : "") +
               (j.xinputUser ? "  XInput pad " + std::to_string(*j.xinputUser) : "");
    });
    text += "Force-feedback devices (DirectInput):\n";
    // An error wins over "none", because an empty list after a failure says nothing about the
    // devices.
    if (!survey.directInputError.empty())
        text += "  cannot be listed: " + survey.directInputError + "\n";
    else if (survey.forceDevices.empty())
        text += "  none\n";
    for (std::size_t d = 0; d < survey.forceDevices.size(); ++d) {
        const ForceDeviceInfo& device = survey.forceDevices[d];
        text += "  " + text::Quoted(device.name) + "  " + UsbIds(device) + "\n";
        text += "    force feedback: " + EffectNames(device.effects) + "\n";
        const JoystickSurvey* j = JoystickWhere(survey, OnForceDevice, static_cast<unsigned>(d));
        text += "    " + (j ? JoystickAndPath(*j) : std::string("not a joystick to SDL")) + "\n";
    }
    text += "XInput pads:\n";
    bool anyPad = false;
    for (unsigned user = 0; user < kXInputUsers; ++user) {
        const JoystickSurvey* j = JoystickWhere(survey, OnPad, user);
        // A pad is listed when XInput reports it connected or when some joystick was matched to
        // its user, so a joystick on a pad that has since vanished still shows.
        if (!survey.pads[user] && !j)
            continue;
        anyPad = true;
        text += "  pad " + std::to_string(user) + "  " + (j ? JoystickAndPath(*j) : std::string("not a joystick to SDL")) +
                "\n";
    }
    if (!anyPad)
        text += "  none\n";
    // The fallback text is passed as a function, so ExplainFallback runs only when AutoPickText
    // asks for it.
    return text + AutoPickText(survey.joysticks, survey.autoPick, [&] { return ExplainFallback(survey); });
}

std::string ExplainFallback(const DeviceSurvey& survey)
{
    std::string unread;
    // Collects, comma-separated and quoted, every DirectInput device that no surveyed joystick was
    // matched to.
    for (std::size_t d = 0; d < survey.forceDevices.size(); ++d)
        if (!JoystickWhere(survey, OnForceDevice, static_cast<unsigned>(d)))
            unread += (unread.empty() ? "" : ", ") + text::Quoted(survey.forceDevices[d].name);
    // Empty when there are no force-feedback devices, or when each has a joystick.
    if (unread.empty())
        return {};
    return "DirectInput offers force feedback on " + unread +
           ", but SDL does not read it as a joystick (Windows.Gaming.Input, which reads it for Zorbo, does not "
           "list it), so the emulated mouse plays instead";
}

}  // namespace tvx
