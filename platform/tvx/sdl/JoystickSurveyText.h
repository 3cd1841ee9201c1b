#pragma once
// What `zorbo --devices` says of a joystick from what SDL tells of it, the same on every system:
// its force feedback, the path it plays on, its axes, its right trigger and its throttle.

#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <SDL.h>

#include <string>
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

// The lines under a joystick's own, each indented by four spaces and ending in a line break.
std::string JoystickDetails(const FeedbackFacts& facts, const FeedbackDecision& decision, const std::vector<int>& axes,
                            const std::string& rightTrigger, const ThrottleResolution& throttle,
                            const ThrottleChoice& wanted);

// "sine constant rumble"-style names of SDL's haptic features, "none" without any.
std::string HapticFeatureNames(unsigned int features, bool canRumble);

}  // namespace tvx
