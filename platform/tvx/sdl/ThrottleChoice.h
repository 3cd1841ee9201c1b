#pragma once
// Which of a joystick's controls is the throttle, as TVX_THROTTLE says:
//   y                the Y axis pushed forward (default; also the empty text)
//   trigger          the right trigger of a pad SDL knows as a game controller
//   axis:N           SDL joystick axis N, its whole travel from idle to full
//   axis:N:reversed  the same for a pedal that reads high when released
// Whatever is chosen reaches the dialog as the Y axis would: fully pressed reads as Y pushed
// fully forward, released as Y at rest, so the engine sees one throttle whatever the control.

#include <optional>
#include <string>

namespace tvx {

struct ThrottleChoice {
    enum class Source { Y, Trigger, Axis };
    Source source = Source::Y;
    int axis = 0;           // Axis: SDL's axis number
    bool reversed = false;  // Axis: pressed reads low

    bool operator==(const ThrottleChoice&) const = default;
};

// Null, with the reason in `error`, for a text that names no choice.
std::optional<ThrottleChoice> ParseThrottleChoice(const std::string& text, std::string& error);

// As TVX_THROTTLE spells it: "y", "trigger", "axis:3", "axis:3:reversed".
std::string ThrottleChoiceText(const ThrottleChoice& choice);

// What the user moves for it, for --devices: "the Y axis pushed forward", "the right trigger",
// "axis 3", "axis 3 reversed".
std::string ThrottleControlName(const ThrottleChoice& choice);

// The throttle a joystick gets: `wanted` when it has that control, else the Y axis with the
// reason in `fallback`.
struct ThrottleResolution {
    ThrottleChoice choice;
    std::string fallback;  // empty when `wanted` was taken
};
// `hasRightTrigger`: SDL knows it as a game controller and binds its right trigger.
ThrottleResolution ResolveThrottle(const ThrottleChoice& wanted, int axisCount, bool hasRightTrigger);

// The reading of the Y axis (-32768 forward .. 32767 back) that stands for `reading` of the chosen
// control: for Y the axis itself; for Trigger the trigger, 0 released .. 32767 pressed; for Axis
// the raw axis, -32768..32767 (32767..-32768 reversed). Released gives 0, fully pressed -32768.
int ThrottleAsY(const ThrottleChoice& choice, int reading);

}  // namespace tvx
