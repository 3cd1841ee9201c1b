// The DirectInput layer against the doubles, at the level of the calls: the device is opened for
// exclusive use in the background, an effect is created once, changed in place with only what
// changed, and stopped, unloaded and released at the end, also when the layer goes while it plays.

#include "FakeInput.h"
#include "tvx/windows/DirectInputForce.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace tvx {
namespace {

// Failure codes handed to FailNext. The tests go by their names and by the text the layer prints
// for them, as in the failed-open case.
constexpr long kInputLost = static_cast<long>(0x8007001EL);
constexpr long kNotAcquired = static_cast<long>(0x8007000CL);
constexpr long kOtherAppHasPriority = static_cast<long>(0x80070005L);

// Only magnitude and period are set; with the other fields left as they are, the doubles print the
// created effect as a sine with just these two values.
PeriodicParams Engine(std::uint32_t magnitude, std::uint32_t period)
{
    PeriodicParams params;
    params.magnitude = magnitude;
    params.period = period;
    return params;
}

class DirectInputForceTest : public ::testing::Test {
protected:
    // Every test starts from fresh doubles holding the one Wheel, which offers sine and constant.
    void SetUp() override { input.AddDevice(wheel); }

    // The calls made while opening are cleared, so each expectation lists only the test's own
    // calls.
    std::unique_ptr<DirectInputForce> Open()
    {
        std::string error;
        auto force = DirectInputForce::Open(input.Apis(), wheel, error);
        EXPECT_TRUE(force) << error;
        input.ClearCalls();
        return force;
    }

    FakeInput input;
    ForceDeviceInfo wheel = TestDevice("Wheel", 0x046d, 0xc24f, kForceSine | kForceConstant);
};

TEST_F(DirectInputForceTest, OpensTheDeviceForExclusiveUseInTheBackground)
{
    std::string error;
    auto force = DirectInputForce::Open(input.Apis(), wheel, error);
    ASSERT_TRUE(force) << error;
    EXPECT_THAT(input.Calls(), ElementsAre("DirectInput8Create", "CreateDevice Wheel", "SetDataFormat joystick2",
                                           "SetCooperativeLevel exclusive background", "Acquire"));
}

// The first Change sends the new magnitude and period together. The second sends nothing. The
// third differs only in duration, so only the duration block goes out. Stop appears twice: once
// asked for, and once when the layer goes. Going, the layer stops, unloads and releases the effect
// before it unacquires and releases the device and the input.
TEST_F(DirectInputForceTest, AnEffectIsCreatedOnceChangedInPlaceAndReleasedAtTheEnd)
{
    auto force = Open();
    std::string error;
    std::optional<int> effect = force->Create(Engine(5000, 20000), error);
    ASSERT_TRUE(effect) << error;
    ASSERT_TRUE(force->Start(*effect, kPlayForever, error)) << error;
    ASSERT_TRUE(force->Change(*effect, Engine(6000, 15000), error)) << error;
    ASSERT_TRUE(force->Change(*effect, Engine(6000, 15000), error)) << error;  // nothing new: nothing sent
    PeriodicParams finite = Engine(6000, 15000);
    finite.duration = 2000000;
    ASSERT_TRUE(force->Change(*effect, finite, error)) << error;
    ASSERT_TRUE(force->Stop(*effect, error)) << error;
    force.reset();
    EXPECT_THAT(input.Calls(), ElementsAre("CreateEffect 1 sine magnitude=5000 period=20000", "Download 1",
                                           "Start 1 infinite", "SetParameters 1 typespecific magnitude=6000 period=15000",
                                           "SetParameters 1 duration duration=2000000", "Stop 1", "Stop 1", "Unload 1",
                                           "Release effect 1", "Unacquire", "Release device", "Release input"));
    EXPECT_EQ(input.LiveReferences(), 0);
}

// A count of 3 is passed through as "Start 1 3". On going, each effect is stopped, unloaded and
// released in the order they were created, and only then is the device let go.
TEST_F(DirectInputForceTest, GoingWhilePlayingStopsAndReleasesEveryEffect)
{
    auto force = Open();
    std::string error;
    std::optional<int> engine = force->Create(Engine(5000, 20000), error);
    ConstantParams push;
    push.magnitude = -2500;
    std::optional<int> constant = force->Create(push, error);
    ASSERT_TRUE(engine && constant) << error;
    ASSERT_TRUE(force->Start(*engine, 3, error) && force->Start(*constant, kPlayForever, error)) << error;
    force.reset();
    EXPECT_THAT(input.Calls(), ElementsAre("CreateEffect 1 sine magnitude=5000 period=20000", "Download 1",
                                           "CreateEffect 2 constant magnitude=-2500", "Download 2", "Start 1 3",
                                           "Start 2 infinite", "Stop 1", "Unload 1", "Release effect 1", "Stop 2",
                                           "Unload 2", "Release effect 2", "Unacquire", "Release device",
                                           "Release input"));
    EXPECT_EQ(input.LiveReferences(), 0);
}

// Phase belongs to the type-specific block, so the whole block is sent with its current fields.
// The envelope alone is sent with only the envelope flag. An offset change together with removing
// the envelope sends both blocks, with "envelope=none".
TEST_F(DirectInputForceTest, WhatChangedDecidesWhatIsSent)
{
    auto force = Open();
    std::string error;
    PeriodicParams params = Engine(5000, 20000);
    std::optional<int> effect = force->Create(params, error);
    ASSERT_TRUE(effect) << error;
    params.phase = 9000;
    ASSERT_TRUE(force->Change(*effect, params, error));
    params.envelope = Envelope{0, 100000, 0, 0};
    ASSERT_TRUE(force->Change(*effect, params, error));
    params.envelope.reset();
    params.offset = -100;
    ASSERT_TRUE(force->Change(*effect, params, error));
    EXPECT_THAT(input.Calls("SetParameters"),
                ElementsAre("SetParameters 1 typespecific magnitude=5000 period=20000 phase=9000",
                            "SetParameters 1 envelope envelope=0,100000,0,0",
                            "SetParameters 1 typespecific+envelope magnitude=5000 period=20000 offset=-100 phase=9000 "
                            "envelope=none"));
}

// Traced from the cases: square is offered, so it is kept. Sine is missing among triangle and
// saw-down, and triangle is chosen. With no periodic effect offered, or none listed at all, the
// wanted waveform is tried as it is.
TEST_F(DirectInputForceTest, AWaveformTheDeviceLacksBecomesOneItHas)
{
    struct Case {
        unsigned offered;
        Waveform wanted;
        const char* created;
    } const cases[] = {
        {kForceSine | kForceSquare, Waveform::Square, "square"},
        {kForceTriangle | kForceSawtoothDown, Waveform::Sine, "triangle"},
        {kForceConstant, Waveform::SawtoothUp, "saw-up"},  // no periodic effect said: its own is tried
        {0, Waveform::Triangle, "triangle"},
    };
    for (const Case& c : cases) {
        // Fresh doubles for each case keep the effect numbering at 1 and keep one case's calls out
        // of the next.
        FakeInput doubles;
        ForceDeviceInfo device = TestDevice("Stick", 1, 2, c.offered);
        doubles.AddDevice(device);
        std::string error;
        auto force = DirectInputForce::Open(doubles.Apis(), device, error);
        ASSERT_TRUE(force) << error;
        PeriodicParams params = Engine(1000, 10000);
        params.waveform = c.wanted;
        ASSERT_TRUE(force->Create(params, error)) << error;
        EXPECT_THAT(doubles.Calls("CreateEffect"),
                    ElementsAre(std::string("CreateEffect 1 ") + c.created + " magnitude=1000 period=10000"))
            << "offered " << c.offered;
    }
}

TEST_F(DirectInputForceTest, AFailedOpenSaysWhyAndHoldsNothing)
{
    // Only Acquire fails. The error names the device, the failing call, a reason and the code in
    // hex. A live-reference count of zero means whatever was taken before the failure was given
    // back.
    input.FailNext("Acquire", kOtherAppHasPriority);
    std::string error;
    EXPECT_FALSE(DirectInputForce::Open(input.Apis(), wheel, error));
    EXPECT_THAT(error, HasSubstr("\"Wheel\" cannot be had for force feedback: Acquire failed: another program holds "
                                 "the device (0x80070005)"));
    EXPECT_EQ(input.LiveReferences(), 0);
}

TEST_F(DirectInputForceTest, ADeviceThatSlippedAwayIsAcquiredAgainAndTheCallRepeated)
{
    auto force = Open();
    std::string error;
    std::optional<int> effect = force->Create(Engine(5000, 20000), error);
    ASSERT_TRUE(effect) << error;
    // A Start refused with kNotAcquired makes the layer Acquire and repeat the Start. The call
    // then succeeds, and the device is not marked lost.
    input.FailNext("Start", kNotAcquired);
    EXPECT_TRUE(force->Start(*effect, kPlayForever, error)) << error;
    EXPECT_FALSE(force->Lost());
    EXPECT_THAT(input.Calls(), ElementsAre("CreateEffect 1 sine magnitude=5000 period=20000", "Download 1",
                                           "Start 1 infinite", "Acquire", "Start 1 infinite"));
}

TEST_F(DirectInputForceTest, AnUnpluggedDeviceIsLostAndStillReleasesWhatItHeld)
{
    auto force = Open();
    std::string error;
    std::optional<int> effect = force->Create(Engine(5000, 20000), error);
    ASSERT_TRUE(effect) << error;
    // After an unplug, Change fails with a "not connected" reason and Lost turns true. Even so,
    // resetting the layer releases every reference it held.
    input.Unplug("Wheel");
    EXPECT_FALSE(force->Change(*effect, Engine(7000, 20000), error));
    EXPECT_THAT(error, HasSubstr("SetParameters failed: the device is not connected"));
    EXPECT_TRUE(force->Lost());
    force.reset();
    EXPECT_EQ(input.LiveReferences(), 0);
    // Plugged back, the old device object stays dead: it is opened anew.
    input.Plug("Wheel");
    // A fresh Open on the plugged-back device succeeds.
    EXPECT_TRUE(DirectInputForce::Open(input.Apis(), wheel, error)) << error;
}

TEST(ListForceDevicesTest, ListsTheAttachedControllersWithTheirIdsPathsAndEffects)
{
    FakeInput input;
    ForceDeviceInfo wheel = TestDevice("Wheel", 0x046d, 0xc24f, kForceConstant, 1);
    wheel.path = "\\\\?\\hid#vid_046d&pid_c24f#1";
    input.AddDevice(wheel);
    input.AddDevice(TestDevice("Stick", 0x044f, 0xb10a, kForceSine | kForceTriangle, 2));
    input.AddDevice(TestDevice("Gone", 0x1234, 0x5678, kForceSine, 3));
    // The unplugged "Gone" is left out of the list. The Stick was given no path, so its path comes
    // back empty. Enumeration asks only for attached game controllers with force feedback.
    input.Unplug("Gone");
    std::string error;
    std::vector<ForceDeviceInfo> devices = ListForceDevices(*input.Apis(), error);
    ASSERT_EQ(devices.size(), 2u) << error;
    EXPECT_EQ(devices[0].name, "Wheel");
    EXPECT_EQ(devices[0].vendor, 0x046d);
    EXPECT_EQ(devices[0].product, 0xc24f);
    EXPECT_EQ(devices[0].path, wheel.path);
    EXPECT_EQ(devices[0].effects, kForceConstant);
    EXPECT_EQ(devices[0].instance, wheel.instance);
    EXPECT_EQ(devices[1].name, "Stick");
    EXPECT_EQ(devices[1].path, "");
    EXPECT_EQ(devices[1].effects, kForceSine | kForceTriangle);
    EXPECT_THAT(input.Calls("EnumDevices"), ElementsAre("EnumDevices gamectrl attached forcefeedback"));
    EXPECT_EQ(input.LiveReferences(), 0);

    // If DirectInput8Create fails, the list comes back empty and the error carries the call's name
    // and its code.
    input.FailNext("DirectInput8Create", static_cast<long>(0x80004005L));
    EXPECT_THAT(ListForceDevices(*input.Apis(), error), IsEmpty());
    EXPECT_EQ(error, "DirectInput8Create failed: 0x80004005");
}

}  // namespace
}  // namespace tvx
