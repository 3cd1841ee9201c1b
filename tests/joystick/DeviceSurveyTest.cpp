// What Zorbo says about the devices it finds: the --devices text and the one line when it falls
// back to the emulated mouse, from surveys made up here.

#include "tvx/linux/DeviceSurvey.h"

#include <SDL.h>
#include <gmock/gmock.h>

#include <cerrno>

namespace tvx {
namespace {

using ::testing::HasSubstr;

// Builds an event node with a fixed force-feedback capability set; only the path, the name and the
// open error vary between callers, 0 meaning it opened and an errno value meaning it did not.
EventNode Node(const std::string& path, const std::string& name, int openError)
{
    EventNode node;
    node.path = path;
    node.name = name;
    // The words come most significant first, so the set bits 16, 17, 18 and 26 of 0x4070000 sit at
    // 64 + 16 = 0x50 through 0x5a, the four effects named.
    node.ffBits = ParseCapabilityBits("4070000 0");  // rumble, periodic, constant, sine
    node.openError = openError;
    return node;
}

// The decision is computed by ChooseFeedbackPath from the same facts, so the path and reason shown
// in the text always agree with the chooser.
JoystickSurvey Wheel(FeedbackFacts facts)
{
    JoystickSurvey j;
    j.name = "Wheel";
    j.node = "/dev/input/event3";
    j.facts = facts;
    j.decision = ChooseFeedbackPath(facts);
    return j;
}

TEST(DeviceSurvey, ANodeThatCannotBeOpenedIsNamedWithTheFix)
{
    DeviceSurvey survey;
    // Only the two nodes with a nonzero open error appear in the fallback line; EACCES and EPERM
    // are reported together under one "permission denied", in the order the nodes are listed.
    survey.nodes = {Node("/dev/input/event2", "Pad", 0), Node("/dev/input/event5", "Locked Wheel", EACCES),
                    Node("/dev/input/event6", "Other", EPERM)};
    const std::string line = ExplainFallback(survey);
    EXPECT_THAT(line, HasSubstr("cannot open /dev/input/event5 (\"Locked Wheel\"), /dev/input/event6 (\"Other\"): "
                                "permission denied"));
    EXPECT_THAT(line, HasSubstr("usermod -aG input"));
    EXPECT_THAT(line, HasSubstr("udev rule"));
    // The fallback is a single line: no break may split it, whatever the list of nodes holds.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_THAT(FormatSurvey(survey), HasSubstr("/dev/input/event5  \"Locked Wheel\"\n"
                                                "    force feedback: rumble periodic constant sine\n"
                                                "    cannot open: permission\n"));
}

// A device names itself: escape sequences, line breaks and broken UTF-8 in its name reach no line
// as they are, and a valid name beyond ASCII is shown as it is.
TEST(DeviceSurvey, NamesAreShownEscaped)
{
    DeviceSurvey survey;
    // The name holds an escape sequence, a BEL, a newline and a UTF-8 lead byte with nothing after
    // it.
    survey.nodes = {Node("/dev/input/event5", "Wheel\x1b]0;owned\x07\n\xc3", EACCES)};
    const std::string line = ExplainFallback(survey);
    EXPECT_THAT(line, HasSubstr(R"(cannot open /dev/input/event5 ("Wheel\x1B]0;owned\x07\n\xC3"): permission denied)"));
    // Beyond the escaped form matched above, none of the raw control bytes may survive anywhere in
    // the line.
    EXPECT_EQ(line.find_first_of("\x07\x1b\n"), std::string::npos);
    EXPECT_THAT(FormatSurvey(survey), HasSubstr("  /dev/input/event5  \"Wheel\\x1B]0;owned\\x07\\n\\xC3\"\n"));

    // A sine-only wheel without rumble takes the periodic path, which the pick line below names in
    // parentheses.
    survey.joysticks = {Wheel({SDL_HAPTIC_SINE, false, JoystickKind::Wheel, "", {}})};
    // The umlauts are valid UTF-8 and pass through unchanged; only the trailing ESC is escaped,
    // with upper-case hex as in the node names.
    survey.joysticks[0].name = "Lenkrad \u00dcberrollb\u00fcgel\x1b[2J";
    survey.autoPick = 0;
    const std::string text = FormatSurvey(survey);
    EXPECT_THAT(text, HasSubstr("  joystick:0  \"Lenkrad \u00dcberrollb\u00fcgel\\x1B[2J\"  wheel"));
    EXPECT_THAT(text, HasSubstr("picks: joystick:0 \"Lenkrad \u00dcberrollb\u00fcgel\\x1B[2J\" (periodic)\n"));
}

TEST(DeviceSurvey, AConstantForceWheelPlaysAndNeedsNoExplaining)
{
    DeviceSurvey survey;
    // With constant force and neither periodic effects nor rumble, the chooser picks the constant
    // path, which needs no explaining, so ExplainFallback returns an empty string; an empty survey
    // gives the same.
    survey.joysticks = {Wheel({SDL_HAPTIC_CONSTANT | SDL_HAPTIC_AUTOCENTER, false, JoystickKind::Wheel, "", {}})};
    survey.autoPick = 0;
    EXPECT_EQ(ExplainFallback(survey), "");
    EXPECT_THAT(FormatSurvey(survey),
                HasSubstr("    force feedback: constant autocentre\n"
                          "    path: constant (only constant force: the engine synthesised as a constant force)\n"));
    EXPECT_EQ(ExplainFallback(DeviceSurvey{}), "");
}

TEST(DeviceSurvey, TheTextShowsEachJoysticksPathAndThePick)
{
    DeviceSurvey survey;
    survey.joysticks = {Wheel({SDL_HAPTIC_SINE | SDL_HAPTIC_LEFTRIGHT, true, JoystickKind::Wheel, "hid-generic", {}})};
    // Three axes at centre, full negative and full positive show as index=value pairs in order.
    survey.joysticks[0].axes = {0, -32768, 32767};
    // The node has the joystick's path and name, and its row ties back to joystick:0 and that
    // joystick's path.
    survey.nodes = {Node("/dev/input/event3", "Wheel", 0)};
    survey.autoPick = 0;
    // The whole text is compared, fixing section headings, indentation and line order: joystick
    // rows first, then kernel nodes, then the TVX_DEVICE=auto pick.
    EXPECT_EQ(FormatSurvey(survey),
              "Joysticks and gamepads (SDL):\n"
              "  joystick:0  \"Wheel\"  wheel  /dev/input/event3  driver hid-generic\n"
              "    force feedback: sine left-right rumble\n"
              "    path: periodic (a wheel: periodic effects of its own)\n"
              "    axes: 0=0 1=-32768 2=32767\n"
              "    throttle: the Y axis pushed forward\n"
              "Force-feedback event nodes (kernel):\n"
              "  /dev/input/event3  \"Wheel\"\n"
              "    force feedback: rumble periodic constant sine\n"
              "    can be opened, joystick:0, path periodic\n"
              "TVX_DEVICE=auto picks: joystick:0 \"Wheel\" (periodic)\n");
}

TEST(DeviceSurvey, EachJoystickShowsItsRightTriggerAndTheThrottleItWouldGive)
{
    // A gamepad with no haptic features but with rumble takes the rumble path; it keeps the node
    // path that Wheel gives, which its row shows.
    JoystickSurvey pad = Wheel({0, true, JoystickKind::Gamepad, "", {}});
    pad.name = "Pad";
    // Six axes, so axis 5 exists for axis:5:reversed, and index 5 is also what the right trigger
    // names.
    pad.axes = {0, 0, -32768, 0, 0, 32767};
    pad.rightTrigger = "axis 5";
    JoystickSurvey stick = Wheel({SDL_HAPTIC_SINE, false, JoystickKind::Stick, "", {}});
    stick.name = "Stick";
    // The stick has no axes and no right trigger, so every choice other than y falls back, and
    // with no node its row shows no device path.
    stick.node.clear();
    struct Case {
        const char* wanted;
        const char* padThrottle;
        const char* stickThrottle;
    } cases[] = {
        {"y", "the Y axis pushed forward", "the Y axis pushed forward"},
        {"trigger", "the right trigger",
         "the Y axis pushed forward (TVX_THROTTLE=trigger cannot be used: SDL does not know it as a game "
         "controller with a right trigger)"},
        {"axis:5:reversed", "axis 5 reversed",
         "the Y axis pushed forward (TVX_THROTTLE=axis:5:reversed cannot be used: it has 0 axes, numbered from 0)"},
    };
    for (const Case& c : cases) {
        std::string error;
        // value() would throw on a refused text; all three texts here parse.
        const ThrottleChoice wanted = ParseThrottleChoice(c.wanted, error).value();
        DeviceSurvey survey;
        // Each joystick is copied, so pad and stick stay unchanged between cases and every case
        // fills a fresh survey.
        for (JoystickSurvey j : {pad, stick}) {
            j.wantedThrottle = wanted;
            // For axis:5 the pad's 6 axes suffice while the stick's 0 do not; for trigger only the
            // pad has a right trigger.
            j.throttle = ResolveThrottle(wanted, static_cast<int>(j.axes.size()), !j.rightTrigger.empty());
            survey.joysticks.push_back(j);
        }
        const std::string text = FormatSurvey(survey);
        EXPECT_THAT(text, HasSubstr("  joystick:0  \"Pad\"  gamepad  /dev/input/event3\n"
                                    "    force feedback: rumble\n"
                                    "    path: rumble (rumble motors)\n"
                                    "    axes: 0=0 1=0 2=-32768 3=0 4=0 5=32767\n"
                                    "    right trigger: axis 5\n"
                                    "    throttle: " + std::string(c.padThrottle) + "\n"))
            << c.wanted;
        // The stick's fallback names the wanted text and the reason after the Y axis it got
        // instead.
        EXPECT_THAT(text, HasSubstr("    axes: none\n    throttle: " + std::string(c.stickThrottle) + "\n")) << c.wanted;
    }
}

}  // namespace
}  // namespace tvx
