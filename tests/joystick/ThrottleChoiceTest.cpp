// TVX_THROTTLE: the texts it takes and refuses, the fall-back to the Y axis, and how each control's
// reading becomes the throttle the dialog samples, through the same Y axis range and formula.

#include "device/Throttle.h"
#include "dinput/AxisRange.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using Source = ThrottleChoice::Source;

// Empty text means the same as "y", and ThrottleChoiceText spells each choice in one canonical
// form, so "" reads back as "y".
TEST(ThrottleChoice, TextsItTakes)
{
    struct Case {
        const char* text;
        ThrottleChoice choice;
        const char* spelled;
    } cases[] = {
        {"", {}, "y"},
        {"y", {}, "y"},
        {"trigger", {Source::Trigger, 0, false}, "trigger"},
        {"axis:0", {Source::Axis, 0, false}, "axis:0"},
        {"axis:5", {Source::Axis, 5, false}, "axis:5"},
        {"axis:12:reversed", {Source::Axis, 12, true}, "axis:12:reversed"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<ThrottleChoice> choice = ParseThrottleChoice(c.text, error);
        ASSERT_TRUE(choice) << c.text << ": " << error;
        EXPECT_EQ(*choice, c.choice) << c.text;
        EXPECT_EQ(ThrottleChoiceText(*choice), c.spelled);
    }
}

// Only lower-case keywords are known; an axis number must be plain decimal digits that fit, with
// no sign or space, and only ":reversed" may follow it.
TEST(ThrottleChoice, TextsItRefusesSayWhy)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"Y", "\"Y\" is no throttle (y, trigger, axis:N, axis:N:reversed)"},
        {"z", "\"z\" is no throttle (y, trigger, axis:N, axis:N:reversed)"},
        {"axis", "\"axis\" is no throttle (y, trigger, axis:N, axis:N:reversed)"},
        {"axis:", "axis:N needs an axis number (zorbo --devices lists them), not \"\""},
        {"axis:x", "axis:N needs an axis number (zorbo --devices lists them), not \"x\""},
        {"axis:-1", "axis:N needs an axis number (zorbo --devices lists them), not \"-1\""},
        {"axis: 3", "axis:N needs an axis number (zorbo --devices lists them), not \" 3\""},
        {"axis:99999999999", "axis:N needs an axis number (zorbo --devices lists them), not \"99999999999\""},
        {"axis::reversed", "axis:N needs an axis number (zorbo --devices lists them), not \"\""},
        {"axis:3:rev", "\"axis:3:rev\": after the axis number only \":reversed\" may follow"},
        {"axis:3:reversed:x", "\"axis:3:reversed:x\": after the axis number only \":reversed\" may follow"},
        // What is echoed is escaped.
        {"y\x1b]0;t\x07\n", "\"y\\x1B]0;t\\x07\\n\" is no throttle (y, trigger, axis:N, axis:N:reversed)"},
        {"axis:3\x1b[2J", "axis:N needs an axis number (zorbo --devices lists them), not \"3\\x1B[2J\""},
        {"axis:3:\xff", "\"axis:3:\\xFF\": after the axis number only \":reversed\" may follow"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseThrottleChoice(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // The second input passes the axis: prefix, so its 100000 newlines reach the number error,
    // which must also stay short.
    for (const std::string& huge : {std::string(100'000, 'x'), "axis:" + std::string(100'000, '\n')}) {
        std::string error;
        EXPECT_FALSE(ParseThrottleChoice(huge, error));
        EXPECT_LT(error.size(), 500u);
    }
}

// A choice is kept only if the joystick has it: axis 3 needs at least 4 axes and the trigger needs
// SDL's right trigger; otherwise the default Y choice comes back with the reason.
TEST(ThrottleChoice, AControlTheJoystickLacksFallsBackToY)
{
    const ThrottleChoice trigger{Source::Trigger, 0, false};
    const ThrottleChoice axis3{Source::Axis, 3, true};
    struct Case {
        ThrottleChoice wanted;
        int axes;
        bool hasRightTrigger;
        ThrottleChoice got;
        const char* fallback;
    } cases[] = {
        {{}, 2, false, {}, ""},
        {trigger, 6, true, trigger, ""},
        {trigger, 6, false, {}, "SDL does not know it as a game controller with a right trigger"},
        {axis3, 4, false, axis3, ""},
        {axis3, 3, true, {}, "it has 3 axes, numbered from 0"},
    };
    for (const Case& c : cases) {
        ThrottleResolution resolution = ResolveThrottle(c.wanted, c.axes, c.hasRightTrigger);
        EXPECT_EQ(resolution.choice, c.got) << ThrottleChoiceText(c.wanted) << " on " << c.axes;
        EXPECT_EQ(resolution.fallback, c.fallback) << ThrottleChoiceText(c.wanted) << " on " << c.axes;
    }
}

// What the dialog makes of the reading: the Y axis in the range it sets, then its throttle.
LONG DialogY(const ThrottleChoice& choice, int reading)
{
    // ThrottleAsY turns the reading into a Y value, and ScaleAxis maps that onto -100..100, the
    // range the dialog sets.
    return dinput::ScaleAxis(ThrottleAsY(choice, reading), {-100, 100});
}

TEST(ThrottleChoice, EveryControlGivesTheThrottleOfTheYAxis)
{
    // The default passes the Y reading through: 32767 is Y fully back, dialog 100, throttle 0, and
    // -32768 is fully forward, throttle 100.
    const ThrottleChoice y{};
    // The trigger maps 0..32767 onto Y 0..-32768, so half travel, 16384, gives dialog -50 and
    // throttle 50.
    const ThrottleChoice trigger{Source::Trigger, 0, false};
    // A plain axis maps its whole range, -32768..32767, onto Y 0..-32768, so its centre is half
    // throttle; reversed, the pedal runs the other way from 32767.
    const ThrottleChoice axis{Source::Axis, 2, false};
    const ThrottleChoice pedal{Source::Axis, 2, true};
    struct Case {
        ThrottleChoice choice;
        int reading;
        LONG dialogY;
        int throttle;
    } cases[] = {
        {y, 0, 0, 0},            {y, 32767, 100, 0},         {y, -16384, -50, 50},      {y, -32768, -100, 100},
        {trigger, 0, 0, 0},      {trigger, 16384, -50, 50},  {trigger, 32767, -100, 100},
        {axis, -32768, 0, 0},    {axis, 0, -50, 50},         {axis, 32767, -100, 100},
        {pedal, 32767, 0, 0},    {pedal, 0, -50, 50},        {pedal, -32768, -100, 100},
    };
    for (const Case& c : cases) {
        const LONG dialogY = DialogY(c.choice, c.reading);
        EXPECT_EQ(dialogY, c.dialogY) << ThrottleChoiceText(c.choice) << " at " << c.reading;
        EXPECT_EQ(device::JoystickThrottle(dialogY), c.throttle) << ThrottleChoiceText(c.choice) << " at " << c.reading;
    }
    // Released is Y at rest and fully pressed is Y fully forward, to the raw reading.
    for (const auto& [choice, released, pressed] :
         {std::tuple{trigger, 0, 32767}, std::tuple{axis, -32768, 32767}, std::tuple{pedal, 32767, -32768}}) {
        EXPECT_EQ(ThrottleAsY(choice, released), 0) << ThrottleChoiceText(choice);
        EXPECT_EQ(ThrottleAsY(choice, pressed), -32768) << ThrottleChoiceText(choice);
    }
}

// Walks every reading from released toward pressed one step at a time; Y may never rise, starting
// from the 0 a released control gives.
TEST(ThrottleChoice, PressingFurtherNeverLowersTheThrottle)
{
    struct Travel {
        ThrottleChoice choice;
        int released, pressed;
    } travels[] = {
        {{Source::Trigger, 0, false}, 0, 32767},
        {{Source::Axis, 0, false}, -32768, 32767},
        {{Source::Axis, 0, true}, 32767, -32768},
    };
    for (const Travel& t : travels) {
        // The reversed pedal is pressed toward lower readings, so it walks downward.
        const int direction = t.pressed > t.released ? 1 : -1;
        int last = 0;
        for (int reading = t.released; reading != t.pressed; reading += direction) {
            const int y = ThrottleAsY(t.choice, reading);
            // ASSERT ends the walk at the first rise instead of reporting every later step.
            ASSERT_LE(y, last) << ThrottleChoiceText(t.choice) << " at " << reading;
            last = y;
        }
    }
}

}  // namespace
}  // namespace tvx
