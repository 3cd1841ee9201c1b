// TVX_DEVICE: every choice the README lists, and the texts that are no choice at all.

#include "tvx/DeviceChoice.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using Mode = DeviceChoice::Mode;

// Each text must parse to its mode. joystickIndex stays -1 unless digits follow "joystick:", and
// the empty text counts as auto.
TEST(DeviceChoice, NamedChoices)
{
    struct Case {
        const char* text;
        Mode mode;
        int joystickIndex;
    } cases[] = {
        {"", Mode::Auto, -1},         {"auto", Mode::Auto, -1},     {"mouse", Mode::Mouse, -1},
        {"none", Mode::None, -1},     {"joystick", Mode::Joystick, -1}, {"joystick:0", Mode::Joystick, 0},
        {"joystick:12", Mode::Joystick, 12},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<DeviceChoice> choice = ParseDeviceChoice(c.text, error);
        // ASSERT stops at the first text that fails to parse and prints the parser's error for it.
        ASSERT_TRUE(choice) << c.text << ": " << error;
        EXPECT_EQ(choice->mode, c.mode) << c.text;
        EXPECT_EQ(choice->joystickIndex, c.joystickIndex) << c.text;
    }
}

TEST(DeviceChoice, SimulatedDevices)
{
    std::string error;
    // A bare "sim" gives the defaults: kind 2 and this name.
    std::optional<DeviceChoice> plain = ParseDeviceChoice("sim", error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->mode, Mode::Simulated);
    EXPECT_EQ(plain->simulated->kind, 2);
    EXPECT_EQ(plain->simulated->name, "Tavrin Palpira Mouse");

    // Items are separated by commas. joystick=NAME gives kind 3 with that product name. Each
    // fault= item sets one flag: axis-y the y range, state-lost the lost input, and effect-change
    // a fault on the simulated device rather than its joystick.
    std::optional<DeviceChoice> stick =
        ParseDeviceChoice("sim:joystick=Rally Wheel 2,fault=axis-y,fault=state-lost,fault=effect-change", error);
    ASSERT_TRUE(stick) << error;
    EXPECT_EQ(stick->simulated->kind, 3);
    EXPECT_EQ(stick->simulated->joystick->productName, "Rally Wheel 2");
    EXPECT_FALSE(stick->simulated->joystick->faults.xRange);
    EXPECT_TRUE(stick->simulated->joystick->faults.yRange);
    EXPECT_TRUE(stick->simulated->joystick->faults.inputLost);
    EXPECT_TRUE(stick->simulated->faults.changeEffect);

    // kind= and name= override the defaults directly, and fault=device sets the createDevice
    // fault.
    std::optional<DeviceChoice> odd = ParseDeviceChoice("sim:kind=4,name=Odd,fault=device", error);
    ASSERT_TRUE(odd) << error;
    EXPECT_EQ(odd->simulated->kind, 4);
    EXPECT_EQ(odd->simulated->name, "Odd");
    EXPECT_TRUE(odd->simulated->faults.createDevice);
}

TEST(DeviceChoice, TextsThatAreNoChoiceSayWhy)
{
    // Each rejected text must leave an error containing this fragment. The cases show that names
    // are case-sensitive and joystick numbers must be plain non-negative digits that fit. An empty
    // item, or joystick= with no name, is an unknown item.
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"gamepad", "\"gamepad\" is no device choice"},
        {"Mouse", "\"Mouse\" is no device choice"},
        {"joystick:", "needs a joystick number, not \"\""},
        {"joystick:-1", "not \"-1\""},
        {"joystick:1x", "not \"1x\""},
        {"joystick:99999999999", "not \"99999999999\""},
        {"sim:kind=", "kind must be a number"},
        {"sim:kind=four", "kind must be a number, not \"four\""},
        {"sim:fault=melt", "unknown fault \"melt\""},
        {"sim:joystick=", "unknown item \"joystick=\""},
        {"sim:mouse,,", "unknown item \"\""},
        {"sim:colour=red", "unknown item \"colour=red\""},
        // What is echoed is escaped.
        {"joy\x1b]0;x\x07", "\"joy\\x1B]0;x\\x07\" is no device choice"},
        {"joystick:1\n", "not \"1\\n\""},
        {"sim:kind=\x1b[2J", "not \"\\x1B[2J\""},
        {"sim:fault=\xc2\x9b", "unknown fault \"\\u009B\""},
        {"sim:name=ok,\xff", "unknown item \"\\xFF\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseDeviceChoice(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " said: " << error;
    }
    // Over-long input is still rejected, and the error that echoes it stays under 500 bytes. This
    // holds even when 100,000 escape bytes would each expand to four.
    for (const std::string& huge : {std::string(100'000, 'x'), "sim:" + std::string(100'000, '\x1b')}) {
        std::string error;
        EXPECT_FALSE(ParseDeviceChoice(huge, error));
        EXPECT_LT(error.size(), 500u);
    }
}

}  // namespace
}  // namespace tvx
