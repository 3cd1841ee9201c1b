#include "tvx/windows/DeviceSurvey.h"

#include "text/Printable.h"
#include "tvx/sdl/JoystickSurveyText.h"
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
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", device.vendor, device.product);
    return ids;
}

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
    survey.forceDevices = ListForceDevices(*apis, survey.directInputError);
    survey.pads = ConnectedXInputPads(*apis);
    PrepareSdlJoysticks();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return survey;
    const bool controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick)
            continue;
        JoystickSurvey entry;
        entry.index = i;
        const char* name = SDL_JoystickName(joystick);
        entry.name = name ? name : "";
        const JoystickDevice::Feedback feedback = JoystickDevice::Probe(joystick, forced, *apis);
        for (std::size_t d = 0; feedback.device && d < survey.forceDevices.size(); ++d)
            if (survey.forceDevices[d].instance == feedback.device->instance)
                entry.forceDevice = d;
        entry.xinputUser = feedback.xinputUser;
        entry.facts = feedback.facts;
        entry.decision = feedback.decision;
        JoystickReadings readings = ReadJoystick(joystick, i, controllers, throttle);
        entry.axes = std::move(readings.axes);
        entry.rightTrigger = std::move(readings.rightTrigger);
        entry.throttle = readings.throttle;
        entry.wantedThrottle = throttle;
        SDL_JoystickClose(joystick);
        if (!survey.autoPick && entry.decision.path != FeedbackPath::None)
            survey.autoPick = i;
        survey.joysticks.push_back(std::move(entry));
    }
    if (controllers)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return survey;
}

std::string FormatSurvey(const DeviceSurvey& survey)
{
    std::string text = "Joysticks and gamepads (SDL):\n";
    if (survey.joysticks.empty())
        text += "  none\n";
    for (const JoystickSurvey& j : survey.joysticks) {
        text += "  joystick:" + std::to_string(j.index) + "  " + text::Quoted(j.name) + "  " + JoystickKindName(j.facts.kind);
        if (j.forceDevice)
            text += "  DirectInput";
        if (j.xinputUser)
            text += "  XInput pad " + std::to_string(*j.xinputUser);
        text += "\n" + JoystickDetails(j.facts, j.decision, j.axes, j.rightTrigger, j.throttle, j.wantedThrottle);
    }
    text += "Force-feedback devices (DirectInput):\n";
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
        if (!survey.pads[user] && !j)
            continue;
        anyPad = true;
        text += "  pad " + std::to_string(user) + "  " + (j ? JoystickAndPath(*j) : std::string("not a joystick to SDL")) +
                "\n";
    }
    if (!anyPad)
        text += "  none\n";
    text += "TVX_DEVICE=auto picks: ";
    if (survey.autoPick) {
        const JoystickSurvey& j = survey.joysticks[static_cast<std::size_t>(*survey.autoPick)];
        text += "joystick:" + std::to_string(j.index) + " " + text::Quoted(j.name) + " (" + FeedbackPathName(j.decision.path) + ")\n";
    } else {
        text += "the emulated mouse (sound)\n";
        if (const std::string why = ExplainFallback(survey); !why.empty())
            text += "  " + why + "\n";
    }
    return text;
}

std::string ExplainFallback(const DeviceSurvey& survey)
{
    std::string unread;
    for (std::size_t d = 0; d < survey.forceDevices.size(); ++d)
        if (!JoystickWhere(survey, OnForceDevice, static_cast<unsigned>(d)))
            unread += (unread.empty() ? "" : ", ") + text::Quoted(survey.forceDevices[d].name);
    if (unread.empty())
        return {};
    return "DirectInput offers force feedback on " + unread +
           ", but SDL does not read it as a joystick (Windows.Gaming.Input, which reads it for Zorbo, does not "
           "list it), so the emulated mouse plays instead";
}

}  // namespace tvx
