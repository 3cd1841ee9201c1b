// XInput's motors through the doubles: RumbleLevels' low-frequency motor is the left one, and a
// pad that is not there is told apart from one that failed.

#include "FakeInput.h"
#include "tvx/windows/XInputPad.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace tvx {
namespace {

TEST(XInputPadTest, SendsTheLowMotorLeftAndTellsAnAbsentPad)
{
    FakeInput input;
    input.ConnectPad(1, true);
    XInputPad pad(input.Apis(), 1);
    std::string error;
    EXPECT_EQ(pad.Rumble({40000, 1200}, error), XInputPad::Sent::Ok);
    input.ConnectPad(1, false);
    EXPECT_EQ(pad.Rumble({0, 0}, error), XInputPad::Sent::NotConnected);
    EXPECT_THAT(input.Calls(), ElementsAre("XInputSetState 1 40000 1200", "XInputSetState 1 0 0"));
}

TEST(XInputPadTest, FindsTheConnectedPads)
{
    FakeInput input;
    input.ConnectPad(0, true);
    input.ConnectPad(3, true);
    const std::array<bool, kXInputUsers> expected = {true, false, false, true};
    EXPECT_EQ(ConnectedXInputPads(*input.Apis()), expected);
}

}  // namespace
}  // namespace tvx
