#pragma once
// Every device Zorbo could play the engine on, and what it would do with each: what
// `zorbo --devices` shows, and what Zorbo says when it falls back to the emulated mouse.

#include "tvx/linux/EventNodes.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <optional>
#include <string>
#include <vector>

namespace tvx {

struct JoystickSurvey {
    int index = 0;              // SDL's joystick number, as TVX_DEVICE=joystick:N takes it
    std::string name;
    std::string node;           // its event node; empty when SDL does not go through one
    FeedbackFacts facts;
    FeedbackDecision decision;
    std::vector<int> axes;         // each axis's reading when surveyed, -32768..32767
    std::string rightTrigger;      // what SDL binds the right trigger to ("axis 5"); empty: not a game controller
    ThrottleResolution throttle;   // what TVX_THROTTLE would read on it
    ThrottleChoice wantedThrottle;  // what TVX_THROTTLE asked for
};

struct DeviceSurvey {
    std::vector<JoystickSurvey> joysticks;
    std::vector<EventNode> nodes;   // event nodes with force feedback
    std::optional<int> autoPick;    // the joystick number TVX_DEVICE=auto opens
};

// Opens every joystick SDL sees (and closes it again) and reads the event nodes; `throttle` is
// the throttle TVX_THROTTLE asks for.
DeviceSurvey SurveyDevices(std::optional<FeedbackPath> forced, const ThrottleChoice& throttle = {});

// The text of `zorbo --devices`.
std::string FormatSurvey(const DeviceSurvey& survey);

// When TVX_DEVICE=auto finds no joystick to play on: one line naming what it could not use and
// how to fix it, or empty when there is nothing to explain.
std::string ExplainFallback(const DeviceSurvey& survey);

}  // namespace tvx
