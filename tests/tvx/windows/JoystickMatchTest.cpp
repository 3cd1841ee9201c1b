// Which DirectInput device or XInput pad an SDL joystick is, from what SDL tells of it.

#include "FakeInput.h"
#include "tvx/windows/JoystickMatch.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Devices are found in this order: by path, then by vendor and product ids with the joystick's
// place among joysticks of the same model, then by player index for Xbox controllers.
TEST(JoystickMatchTest, PathsThenIdsThenPlayerIndex)
{
    ForceDeviceInfo wheel = TestDevice("Wheel", 0x046d, 0xc24f, kForceConstant, 1);
    // Lower case here, while the case below gives SDL's upper case: the path match ignores case.
    wheel.path = "\\\\?\\hid#vid_046d&pid_c24f#7&1";
    const std::vector<ForceDeviceInfo> devices = {
        wheel,
        TestDevice("Stick A", 0x044f, 0xb10a, kForceSine, 2),
        TestDevice("Stick B", 0x044f, 0xb10a, kForceSine, 3),
    };
    // Only user 1 has a pad. "XInput#2" still gives user 2, so a user named by SDL's XInput driver
    // is not checked against this array, while a player index is.
    const std::array<bool, kXInputUsers> pads = {false, true, false, false};
    // In each joystick, the fourth value is the player index (-1 for none) and the last is its
    // place among joysticks of the same model. For example, place 1 of 0x044f/0xb10a gives device
    // 2, Stick B.
    struct Case {
        const char* what;
        JoystickIdentity joystick;
        std::optional<std::size_t> device;
        std::optional<unsigned> user;
    } const cases[] = {
        {"SDL's XInput driver names the user", {0x045e, 0x028e, "XInput#2", -1, true, 0}, {}, 2u},
        {"the path, in SDL's upper case", {0, 0, "\\\\?\\HID#VID_046D&PID_C24F#7&1", -1, false, 0}, 0u, {}},
        {"no path: the ids", {0x046d, 0xc24f, "", -1, false, 0}, 0u, {}},
        {"the second of a model", {0x044f, 0xb10a, "", -1, false, 1}, 2u, {}},
        {"a third of a model DirectInput has two of", {0x044f, 0xb10a, "", -1, false, 2}, {}, {}},
        {"an Xbox controller on a connected user", {0x045e, 0x02ea, "", 1, true, 0}, {}, 1u},
        {"an Xbox controller on a user with no pad", {0x045e, 0x02ea, "", 0, true, 0}, {}, {}},
        {"a player index alone is no Xbox controller", {0x054c, 0x09cc, "", 1, false, 0}, {}, {}},
        {"XInput# beyond the four users", {0x045e, 0x028e, "XInput#7", -1, true, 0}, {}, {}},
    };
    // Each case checks both results, labelled by `what`; a case expecting neither checks that
    // nothing matched.
    for (const Case& c : cases) {
        const JoystickMatch match = MatchJoystick(c.joystick, devices, pads);
        EXPECT_EQ(match.forceDevice, c.device) << c.what;
        EXPECT_EQ(match.xinputUser, c.user) << c.what;
    }
}

}  // namespace
}  // namespace tvx
