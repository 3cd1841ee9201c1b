// What `zorbo --devices` says on Windows, from a survey made up here: the joysticks as on Linux,
// DirectInput's devices and the XInput pads in place of the event nodes.

#include "FakeInput.h"
#include "tvx/windows/DeviceSurvey.h"

#include <SDL.h>
#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace tvx {
namespace {

// Builds one joystick entry whose decision comes from ChooseFeedbackPath on the same facts, so the
// "path:" lines below follow that function. The axes are fixed at 0 and -32768, which the expected
// text prints as "axes: 0=0 1=-32768" next to "throttle: the Y axis pushed forward".
JoystickSurvey Joystick(int index, const std::string& name, FeedbackFacts facts)
{
    JoystickSurvey j;
    j.index = index;
    j.name = name;
    j.facts = facts;
    j.decision = ChooseFeedbackPath(facts);
    j.axes = {0, -32768};
    return j;
}

// Each section prints from its own source. The Wheel's SDL facts say sine and constant, while its
// DirectInput entry says sine, square and constant. Because forceDevice links joystick 0 to force
// device 0, the DirectInput section adds "joystick:0, path periodic". "Unread Stick" has no
// joystick pointing at it, so it gets "not a joystick to SDL".
TEST(WindowsDeviceSurvey, JoysticksDirectInputDevicesAndPads)
{
    DeviceSurvey survey;
    survey.forceDevices = {TestDevice("Wheel", 0x046d, 0xc24f, kForceSine | kForceSquare | kForceConstant, 1),
                           TestDevice("Unread Stick", 0x044f, 0xb10a, kForceTriangle, 2)};
    // The index into pads is the pad number, so only pad 1 is listed; xinputUser 1 on joystick 1
    // ties the two together in both sections.
    survey.pads = {false, true, false, false};
    survey.joysticks = {Joystick(0, "Wheel", {SDL_HAPTIC_SINE | SDL_HAPTIC_CONSTANT, false, JoystickKind::Wheel, "", {}}),
                        Joystick(1, "Pad", {0, true, JoystickKind::Gamepad, "", {}})};
    survey.joysticks[0].forceDevice = 0;
    survey.joysticks[1].xinputUser = 1u;
    survey.joysticks[1].rightTrigger = "axis 5";
    // autoPick holds a joystick index: 0 gives the last line, naming joystick:0 with its path.
    survey.autoPick = 0;
    EXPECT_EQ(FormatSurvey(survey),
              "Joysticks and gamepads (SDL):\n"
              "  joystick:0  \"Wheel\"  wheel  DirectInput\n"
              "    force feedback: sine constant\n"
              "    path: periodic (periodic effects of its own)\n"
              "    axes: 0=0 1=-32768\n"
              "    throttle: the Y axis pushed forward\n"
              "  joystick:1  \"Pad\"  gamepad  XInput pad 1\n"
              "    force feedback: rumble\n"
              "    path: rumble (rumble motors)\n"
              "    axes: 0=0 1=-32768\n"
              "    right trigger: axis 5\n"
              "    throttle: the Y axis pushed forward\n"
              "Force-feedback devices (DirectInput):\n"
              "  \"Wheel\"  046d:c24f\n"
              "    force feedback: sine square constant\n"
              "    joystick:0, path periodic\n"
              "  \"Unread Stick\"  044f:b10a\n"
              "    force feedback: triangle\n"
              "    not a joystick to SDL\n"
              "XInput pads:\n"
              "  pad 1  joystick:1, path rumble\n"
              "TVX_DEVICE=auto picks: joystick:0 \"Wheel\" (periodic)\n");
}

TEST(WindowsDeviceSurvey, TheFallbackNamesWhatDirectInputHasAndSdlDoesNotRead)
{
    DeviceSurvey survey;
    // An empty survey has no fallback to explain, each section prints "none", and auto falls back
    // to the emulated mouse.
    EXPECT_EQ(ExplainFallback(survey), "");
    EXPECT_THAT(FormatSurvey(survey), HasSubstr("Force-feedback devices (DirectInput):\n  none\nXInput pads:\n  none\n"
                                                "TVX_DEVICE=auto picks: the emulated mouse (sound)\n"));
    // The name carries a terminal escape; the explanation must print it as \x1B and stay on one
    // line.
    survey.forceDevices = {TestDevice("Wheel\x1b[2J", 0x046d, 0xc24f, kForceConstant)};
    const std::string line = ExplainFallback(survey);
    EXPECT_THAT(line, HasSubstr("force feedback on \"Wheel\\x1B[2J\", but SDL does not read it as a joystick"));
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // With directInputError set, that section prints the error in place of the device list.
    survey.directInputError = "DirectInput8Create failed: 0x80004005";
    survey.forceDevices.clear();
    EXPECT_THAT(FormatSurvey(survey), HasSubstr("  cannot be listed: DirectInput8Create failed: 0x80004005\n"));
}

}  // namespace
}  // namespace tvx
