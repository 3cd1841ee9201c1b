#pragma once
// What `zorbo --devices` says of a joystick from what SDL tells of it, the same on every system:
// its force feedback, the path it plays on, its axes, its right trigger and its throttle; and the
// survey of SDL's joysticks that finds it. Each system adds what its own drivers know.

#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

// What SDL reads of a joystick while it is surveyed.
struct JoystickReadings {
    std::vector<int> axes;          // each axis's reading, -32768..32767
    std::string rightTrigger;       // what SDL binds the right trigger to ("axis 5"); empty: not a game controller
    ThrottleResolution throttle;    // what TVX_THROTTLE would read on it
};

// Reads the open `joystick`, SDL's joystick `index`; `controllers` says whether SDL's game
// controller subsystem runs, `wanted` is what TVX_THROTTLE asks for.
JoystickReadings ReadJoystick(SDL_Joystick* joystick, int index, bool controllers, const ThrottleChoice& wanted);

// One of SDL's joysticks as the survey finds it; a system's survey derives what it adds.
struct SurveyedJoystick {
    int index = 0;  // SDL's joystick number, as TVX_DEVICE=joystick:N takes it
    std::string name;
    FeedbackFacts facts;
    FeedbackDecision decision;
    std::vector<int> axes;          // each axis's reading when surveyed, -32768..32767
    std::string rightTrigger;       // what SDL binds the right trigger to ("axis 5"); empty: not a game controller
    ThrottleResolution throttle;    // what TVX_THROTTLE would read on it
    ThrottleChoice wantedThrottle;  // what TVX_THROTTLE asked for
};

// Fills in what SDL reads of the open `joystick`, SDL's joystick `index`, into `entry`.
void ReadSurveyed(SDL_Joystick* joystick, int index, bool controllers, const ThrottleChoice& wanted,
                  SurveyedJoystick& entry);

// Opens each of SDL's joysticks in turn, has `probe(joystick, entry)` fill in how it would play
// (the system's part), reads it and closes it again. `autoPick` becomes the first that can play.
// SDL's joystick subsystem must be running.
template <class Entry, class Probe>
std::vector<Entry> SurveyJoysticks(const ThrottleChoice& throttle, std::optional<int>& autoPick, Probe probe)
{
    std::vector<Entry> joysticks;
    const bool controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick)
            continue;
        Entry entry;
        entry.index = i;
        const char* name = SDL_JoystickName(joystick);
        entry.name = name ? name : "";
        probe(joystick, entry);
        ReadSurveyed(joystick, i, controllers, throttle, entry);
        SDL_JoystickClose(joystick);
        if (!autoPick && entry.decision.path != FeedbackPath::None)
            autoPick = i;
        joysticks.push_back(std::move(entry));
    }
    if (controllers)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return joysticks;
}

// A joystick's lines: "  joystick:N  "name"  kind", then `more` (what the system knows of it),
// then its details.
std::string JoystickText(const SurveyedJoystick& j, const std::string& more);

// The survey's first part: SDL's joysticks, each with what `more(j)` adds to its first line.
template <class Entry, class More>
std::string JoysticksText(const std::vector<Entry>& joysticks, More more)
{
    std::string text = "Joysticks and gamepads (SDL):\n";
    if (joysticks.empty())
        text += "  none\n";
    for (const Entry& j : joysticks)
        text += JoystickText(j, more(j));
    return text;
}

// The survey's last lines: what TVX_DEVICE=auto picks, `picked` or the emulated mouse, and then
// `why` when there is something to explain.
std::string AutoPickText(const SurveyedJoystick* picked, const std::string& why);
template <class Entry, class Explain>
std::string AutoPickText(const std::vector<Entry>& joysticks, std::optional<int> autoPick, Explain explain)
{
    if (autoPick)
        return AutoPickText(&joysticks[static_cast<std::size_t>(*autoPick)], "");
    return AutoPickText(nullptr, explain());
}

// The lines under a joystick's own, each indented by four spaces and ending in a line break.
std::string JoystickDetails(const FeedbackFacts& facts, const FeedbackDecision& decision, const std::vector<int>& axes,
                            const std::string& rightTrigger, const ThrottleResolution& throttle,
                            const ThrottleChoice& wanted);

// "sine constant rumble"-style names of SDL's haptic features, "none" without any.
std::string HapticFeatureNames(unsigned int features, bool canRumble);

}  // namespace tvx
