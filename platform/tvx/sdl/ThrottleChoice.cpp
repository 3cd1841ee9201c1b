/*
 * Parses, names and applies the TVX_THROTTLE choice. ParseThrottleChoice turns text into a
 * ThrottleChoice, ResolveThrottle falls back to Y when the joystick lacks the control, and
 * ThrottleAsY maps each reading onto the forward half of the Y axis through Forward.
 */
#include "tvx/sdl/ThrottleChoice.h"

#include "text/Printable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tvx {
namespace {

constexpr const char* kChoices = "y, trigger, axis:N, axis:N:reversed";

// How far along `travel` steps `pressed` is, as the matching push of Y forward: 0 .. -32768,
// rounded to nearest.
int Forward(std::int64_t pressed, std::int64_t travel)
{
    pressed = std::clamp<std::int64_t>(pressed, 0, travel);
    // Adding travel before dividing by 2*travel rounds to nearest: a trigger at 16384 of 32767 is
    // 16384.5 steps and gives -16385, and full travel gives -32768.
    return static_cast<int>(-((pressed * 32768 * 2 + travel) / (2 * travel)));
}

}  // namespace

std::optional<ThrottleChoice> ParseThrottleChoice(const std::string& text, std::string& error)
{
    ThrottleChoice choice;
    if (text.empty() || text == "y")
        return choice;
    if (text == "trigger") {
        choice.source = ThrottleChoice::Source::Trigger;
        return choice;
    }
    if (text.rfind("axis:", 0) == 0) {
        // For "axis:3:reversed", number is "3:reversed"; the suffix is checked and cut off,
        // leaving "3".
        std::string number = text.substr(5);
        if (const auto colon = number.find(':'); colon != std::string::npos) {
            if (number.substr(colon + 1) != "reversed") {
                error = text::Quoted(text) + ": after the axis number only \":reversed\" may follow";
                return std::nullopt;
            }
            choice.reversed = true;
            number.resize(colon);
        }
        const char* end = number.data() + number.size();
        auto [stop, ec] = std::from_chars(number.data(), end, choice.axis);
        // This rejects "axis:" (empty), "axis:3x" (trailing text), "axis:-1" (negative) and
        // numbers too big for an int.
        if (number.empty() || ec != std::errc() || stop != end || choice.axis < 0) {
            error = "axis:N needs an axis number (zorbo --devices lists them), not " + text::Quoted(number);
            return std::nullopt;
        }
        choice.source = ThrottleChoice::Source::Axis;
        return choice;
    }
    error = text::Quoted(text) + " is no throttle (" + kChoices + ")";
    return std::nullopt;
}

std::string ThrottleChoiceText(const ThrottleChoice& choice)
{
    switch (choice.source) {
    case ThrottleChoice::Source::Trigger: return "trigger";
    case ThrottleChoice::Source::Axis:
        return "axis:" + std::to_string(choice.axis) + (choice.reversed ? ":reversed" : "");
    case ThrottleChoice::Source::Y: break;
    }
    return "y";
}

std::string ThrottleControlName(const ThrottleChoice& choice)
{
    switch (choice.source) {
    case ThrottleChoice::Source::Trigger: return "the right trigger";
    case ThrottleChoice::Source::Axis:
        return "axis " + std::to_string(choice.axis) + (choice.reversed ? " reversed" : "");
    case ThrottleChoice::Source::Y: break;
    }
    return "the Y axis pushed forward";
}

ThrottleResolution ResolveThrottle(const ThrottleChoice& wanted, int axisCount, bool hasRightTrigger)
{
    // The result starts as wanted with no fallback, and only the two checks below can change it.
    ThrottleResolution resolution{wanted, {}};
    // For example, axis:4 on a joystick with 4 axes falls back with "it has 4 axes, numbered from
    // 0"; negatives were already refused by parsing.
    if (wanted.source == ThrottleChoice::Source::Trigger && !hasRightTrigger)
        resolution.fallback = "SDL does not know it as a game controller with a right trigger";
    else if (wanted.source == ThrottleChoice::Source::Axis && wanted.axis >= axisCount)
        resolution.fallback = "it has " + std::to_string(axisCount) + " axes, numbered from 0";
    // On any fallback the choice becomes the default Y, so callers can apply it unchanged.
    if (!resolution.fallback.empty())
        resolution.choice = ThrottleChoice{};
    return resolution;
}

int ThrottleAsY(const ThrottleChoice& choice, int reading)
{
    switch (choice.source) {
    case ThrottleChoice::Source::Trigger: return Forward(reading, 32767);
    case ThrottleChoice::Source::Axis:
        // The raw -32768..32767 is shifted to 0..65535 pressed; when reversed, 32767 reads 0 and
        // -32768 reads 65535.
        return Forward(choice.reversed ? 32767 - std::int64_t{reading} : std::int64_t{reading} + 32768, 65535);
    case ThrottleChoice::Source::Y: break;
    }
    return reading;
}

}  // namespace tvx
