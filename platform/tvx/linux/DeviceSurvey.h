#pragma once
// Every device Zorbo could play the engine on, and what it would do with each: what
// `zorbo --devices` shows, and what Zorbo says when it falls back to the emulated mouse.

#include "tvx/linux/EventNodes.h"
#include "tvx/sdl/JoystickSurveyText.h"

#include <optional>
#include <string>
#include <vector>

namespace tvx {

struct JoystickSurvey : SurveyedJoystick {
    std::string node;  // its event node; empty when SDL does not go through one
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
