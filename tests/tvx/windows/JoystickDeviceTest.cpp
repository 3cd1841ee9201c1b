// The Windows joystick device against the DirectInput and XInput doubles, with SDL's virtual
// joysticks as the input side: what reaches DirectInput and XInput when the library plays the
// engine, and when the device is unplugged and plugged back.

#include "FakeInput.h"
#include "tvx/windows/JoystickDevice.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace tvx {
namespace {

// Only magnitude and period are set; every other field keeps PeriodicParams' default, which is why
// the finite-effect test sets duration itself.
PeriodicParams Engine(std::uint32_t magnitude, std::uint32_t period)
{
    PeriodicParams params;
    params.magnitude = magnitude;
    params.period = period;
    return params;
}

// An SDL virtual joystick: what SDL reads as the device's input.
class VirtualJoystick {
public:
    // Two axes and four buttons are enough for SDL to list the joystick. The type, vendor and
    // product are what SDL reports, and they match the TestDevice of the same ids. The descriptor
    // keeps the name pointer, so the name must outlive the joystick; the tests pass literals.
    VirtualJoystick(const char* name, SDL_JoystickType type, Uint16 vendor, Uint16 product)
    {
        m_desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        m_desc.type = static_cast<Uint16>(type);
        m_desc.naxes = 2;
        m_desc.nbuttons = 4;
        m_desc.vendor_id = vendor;
        m_desc.product_id = product;
        m_desc.name = name;
    }
    // Unplugging here detaches a joystick still attached when the test ends. TearDown resets it
    // before SDL's joystick subsystem is quit.
    ~VirtualJoystick() { Unplug(); }

    // Attaches it and opens a handle of the test's own, which keeps it known to SDL.
    void Plug(int playerIndex = -1)
    {
        // A negative index means SDL refused the descriptor. ASSERT_ in a void function returns
        // from Plug only, and the failure is still recorded.
        const int index = SDL_JoystickAttachVirtualEx(&m_desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        m_handle = SDL_JoystickOpen(index);
        ASSERT_NE(m_handle, nullptr) << SDL_GetError();
        // PadTest passes 1 here, the same user that FakeInput has connected, so the device can
        // find the pad through the player index.
        if (playerIndex >= 0)
            SDL_JoystickSetPlayerIndex(m_handle, playerIndex);
    }
    // Does nothing when not plugged, so an explicit Unplug followed by the destructor is harmless.
    // The index has to be found while the handle is still open, because it is looked up through
    // the handle's instance ID.
    void Unplug()
    {
        if (!m_handle)
            return;
        const int index = DeviceIndex();
        SDL_JoystickClose(m_handle);
        m_handle = nullptr;
        SDL_JoystickDetachVirtual(index);
        SDL_JoystickUpdate();
    }

private:
    // Device indices can shift as joysticks come and go, so the index is found from the instance
    // ID each time. Returns -1 when SDL no longer lists the joystick.
    int DeviceIndex() const
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(m_handle))
                return i;
        return -1;
    }

    SDL_VirtualJoystickDesc m_desc{};
    SDL_Joystick* m_handle = nullptr;
};

class JoystickDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError(); }
    // Order matters. The device goes first, so it releases what it holds from the doubles while
    // SDL is still up; then the joystick, then SDL. LiveReferences() == 0 checks that every
    // reference taken through input.Apis() was given back.
    void TearDown() override
    {
        device.reset();
        joystick.reset();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        EXPECT_EQ(input.LiveReferences(), 0);
    }

    // Index -1 leaves the choice of joystick to Open. The clock lambda reads `now`, so Tick
    // controls the time the device sees. The calls are cleared so that each expected list starts
    // after opening.
    void Open(std::optional<FeedbackPath> forced = std::nullopt)
    {
        std::string why;
        device = JoystickDevice::Open(-1, forced, [this] { return now; }, why, {}, input.Apis());
        ASSERT_TRUE(device) << why;
        input.ClearCalls();
    }

    // A poll and a read of the joystick, as the program's every engine tick makes them.
    void Tick(std::uint64_t ms)
    {
        // The clock advances before the poll. The tests rely on work the device does by time
        // (reopening, ending a finite effect) happening inside this Poll/GetDeviceState pair at
        // the new time.
        now += ms;
        IDirectInputDevice2* joystickInterface = device->DirectInputDevice();
        joystickInterface->Poll();
        DIJOYSTATE state;
        joystickInterface->GetDeviceState(sizeof state, &state);
    }

    // On failure the EXPECTs record it and 0 is returned, so the test goes on to report its call
    // list too.
    EffectHandle Play(const PeriodicParams& params)
    {
        std::string error;
        std::optional<EffectHandle> effect = device->CreateEffect(params, error);
        EXPECT_TRUE(effect) << error;
        EXPECT_TRUE(device->StartEffect(*effect, kUntilStopped, error)) << error;
        return effect.value_or(0);
    }

    // Declared first, so it is destroyed after device and joystick even if TearDown did not reset
    // them.
    FakeInput input;
    std::uint64_t now = 1000;
    std::unique_ptr<VirtualJoystick> joystick;
    std::unique_ptr<DeviceBackend> device;
};

// The wheel appears in both worlds under the same name and the same vendor and product ids, so the
// device can pair the SDL joystick with the DirectInput one. It offers sine and constant forces.
class WheelTest : public JoystickDeviceTest {
protected:
    void SetUp() override
    {
        JoystickDeviceTest::SetUp();
        input.AddDevice(TestDevice("Wheel", 0x046d, 0xc24f, kForceSine | kForceConstant));
        joystick = std::make_unique<VirtualJoystick>("Wheel", SDL_JOYSTICK_TYPE_WHEEL, 0x046d, 0xc24f);
        joystick->Plug();
    }
};

// The parameter changes reach DirectInput as SetParameters on the same effect 1, never as a new
// CreateEffect. Resetting while the effect plays stops, unloads and releases it before the device
// and the input object are released.
TEST_F(WheelTest, TheEngineIsCreatedOnceChangedInPlaceAndReleasedWhenTheDeviceGoes)
{
    Open();
    EXPECT_EQ(static_cast<JoystickDevice&>(*device).Path(), FeedbackPath::Haptic);
    const EffectHandle engine = Play(Engine(5000, 50000));
    std::string error;
    ASSERT_TRUE(device->ChangeEffect(engine, Engine(5000, 25000), error)) << error;
    ASSERT_TRUE(device->ChangeEffect(engine, Engine(8000, 25000), error)) << error;
    device.reset();  // while it plays
    EXPECT_THAT(input.Calls(),
                ElementsAre("CreateEffect 1 sine magnitude=5000 period=50000", "Download 1", "Start 1 infinite",
                            "SetParameters 1 typespecific magnitude=5000 period=25000",
                            "SetParameters 1 typespecific magnitude=8000 period=25000", "Stop 1", "Unload 1",
                            "Release effect 1", "Unacquire", "Release device", "Release input"));
}

// The engine's change made while unplugged fails but is kept: after reopening, effect 3 starts
// with 6000/30000. The idle effect, created but never started, comes back only downloaded as
// effect 4. The expected list shows one listing pass (create, enumerate, CreateDevice, release)
// before the opening pass.
TEST_F(WheelTest, UnpluggedAndPluggedBackItPlaysWhatPlayedBefore)
{
    Open();
    const EffectHandle engine = Play(Engine(5000, 50000));
    std::string error;
    std::optional<EffectHandle> idle = device->CreateEffect(Engine(1000, 40000), error);
    ASSERT_TRUE(idle) << error;
    joystick->Unplug();
    input.Unplug("Wheel");
    // This poll is where the device notices the wheel is gone.
    Tick(10);
    EXPECT_FALSE(device->ChangeEffect(engine, Engine(6000, 30000), error));  // kept for its return
    EXPECT_EQ(input.LiveReferences(), 0);  // what it held went with it
    input.ClearCalls();

    input.Plug("Wheel");
    joystick->Plug();
    // A full reopen interval has passed, so the reopen is due on this tick.
    Tick(kReopenIntervalMs);
    EXPECT_THAT(input.Calls(),
                ElementsAre("DirectInput8Create", "EnumDevices gamectrl attached forcefeedback", "CreateDevice Wheel",
                            "Release device", "Release input", "DirectInput8Create", "CreateDevice Wheel",
                            "SetDataFormat joystick2", "SetCooperativeLevel exclusive background", "Acquire",
                            "CreateEffect 3 sine magnitude=6000 period=30000", "Download 3", "Start 3 infinite",
                            "CreateEffect 4 sine magnitude=1000 period=40000", "Download 4"));
}

// Reopening needs DirectInput too. With only SDL back, no effect is recreated, and the next
// attempt waits a whole interval from the last one. EnumDevices is counted twice: the attempt that
// missed, then the one that found the wheel; after that nothing more is listed.
TEST_F(WheelTest, BackToSdlBeforeDirectInputItIsLookedForUntilFound)
{
    Open();
    Play(Engine(5000, 50000));
    joystick->Unplug();
    input.Unplug("Wheel");
    Tick(10);
    joystick->Plug();
    Tick(kReopenIntervalMs);  // SDL has it back, DirectInput does not
    EXPECT_THAT(input.Calls("CreateEffect"), ElementsAre("CreateEffect 1 sine magnitude=5000 period=50000"));
    input.Plug("Wheel");
    Tick(kReopenIntervalMs / 2);  // not due yet
    EXPECT_THAT(input.Calls("Start"), ElementsAre("Start 1 infinite"));
    Tick(kReopenIntervalMs / 2);
    EXPECT_THAT(input.Calls("Start"), ElementsAre("Start 1 infinite", "Start 2 infinite"));
    Tick(kReopenIntervalMs);  // found: no more looking
    EXPECT_THAT(input.Calls("EnumDevices").size(), 2u);
}

// Two DirectInput wheels are present, the SetUp one and this constant-only one, and index 1 picks
// the plain one. Both are opened while listing, and the plain one is opened again to be used.
TEST_F(WheelTest, AConstantForceOnlyWheelHasTheEngineSynthesised)
{
    input.AddDevice(TestDevice("Plain Wheel", 0x046d, 0xc29b, kForceConstant, 2));
    VirtualJoystick plain("Plain Wheel", SDL_JOYSTICK_TYPE_WHEEL, 0x046d, 0xc29b);
    plain.Plug();
    std::string why;
    device = JoystickDevice::Open(1, std::nullopt, [this] { return now; }, why, {}, input.Apis());
    ASSERT_TRUE(device) << why;
    // The backend returned is another DeviceBackend type wrapping the joystick, not a
    // JoystickDevice itself.
    EXPECT_EQ(dynamic_cast<JoystickDevice*>(device.get()), nullptr);
    // Both looked into, the plain one opened.
    EXPECT_THAT(input.Calls("CreateDevice"),
                ElementsAre("CreateDevice Wheel", "CreateDevice Plain Wheel", "CreateDevice Plain Wheel"));
}

// XInput user 1 is connected, and the SDL gamepad carries player index 1 so it can be matched to
// that user.
class PadTest : public JoystickDeviceTest {
protected:
    void SetUp() override
    {
        JoystickDeviceTest::SetUp();
        input.ConnectPad(1, true);
        joystick = std::make_unique<VirtualJoystick>("Pad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045e, 0x028e);
        joystick->Plug(1);
    }
};

// Each XInputSetState is a motor pair for user 1. The repeated change sends nothing, and
// Tick(5000) adds no call. StopEffect sends 0 0, restarting resends the last levels, and
// destroying the device sends 0 0 once more.
TEST_F(PadTest, TheMotorsFollowTheEngineAndStopAtTheEnd)
{
    Open();
    EXPECT_EQ(static_cast<JoystickDevice&>(*device).Path(), FeedbackPath::Rumble);
    const EffectHandle engine = Play(Engine(10000, 50000));
    std::string error;
    ASSERT_TRUE(device->ChangeEffect(engine, Engine(10000, 10000), error)) << error;
    ASSERT_TRUE(device->ChangeEffect(engine, Engine(10000, 10000), error)) << error;  // the same: not sent
    Tick(5000);  // a pad holds its motors: nothing to renew
    device->StopEffect(engine);
    ASSERT_TRUE(device->StartEffect(engine, kUntilStopped, error)) << error;
    device.reset();
    EXPECT_THAT(input.Calls(), ElementsAre("XInputSetState 1 65535 0", "XInputSetState 1 28045 37490",
                                           "XInputSetState 1 0 0", "XInputSetState 1 28045 37490",
                                           "XInputSetState 1 0 0"));
}

// The change attempted while away is recorded as a call with the new levels but fails with the
// message. The first retry tick sends it again. Half an interval after reconnecting nothing is
// due; at the full interval it is sent and accepted, and a later tick sends nothing.
TEST_F(PadTest, APadThatWasAwayGetsTheRumbleWhenItIsBack)
{
    Open();
    const EffectHandle engine = Play(Engine(5000, 50000));
    input.ConnectPad(1, false);
    std::string error;
    EXPECT_FALSE(device->ChangeEffect(engine, Engine(5000, 3000), error));
    EXPECT_EQ(error, "the gamepad is not connected");
    Tick(kReopenIntervalMs);  // still away: tried again, said once
    input.ConnectPad(1, true);
    Tick(kReopenIntervalMs / 2);  // not due yet
    Tick(kReopenIntervalMs / 2);
    Tick(kReopenIntervalMs);  // sent: nothing more to do
    EXPECT_THAT(input.Calls(), ElementsAre("XInputSetState 1 32768 0", "XInputSetState 1 0 32768",
                                           "XInputSetState 1 0 32768", "XInputSetState 1 0 32768"));
}

TEST_F(PadTest, AFiniteEffectEndsOnTheMotorsWhenItsTimeIsUp)
{
    Open();
    PeriodicParams beat = Engine(10000, 3000);
    // 200000 µs is 200 ms, and StartEffect with 2 iterations makes 400 ms. Tick(399) leaves the
    // motors on, and the next millisecond reaches 400 and sends 0 0.
    beat.duration = 200000;  // µs
    std::string error;
    std::optional<EffectHandle> effect = device->CreateEffect(beat, error);
    ASSERT_TRUE(effect && device->StartEffect(*effect, 2, error)) << error;
    Tick(399);
    EXPECT_THAT(input.Calls(), ElementsAre("XInputSetState 1 0 65535"));
    Tick(1);
    EXPECT_THAT(input.Calls(), ElementsAre("XInputSetState 1 0 65535", "XInputSetState 1 0 0"));
}

// The flight stick has no DirectInput device and no pad behind it. Open is refused before any
// CreateDevice, both by index, where the reason names it, and by search. `why` is overwritten by
// the second call.
TEST_F(JoystickDeviceTest, AJoystickWithoutForceFeedbackIsNotOffered)
{
    joystick = std::make_unique<VirtualJoystick>("Plain Stick", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 0x1234, 0x5678);
    joystick->Plug();
    std::string why;
    EXPECT_FALSE(JoystickDevice::Open(0, std::nullopt, [this] { return now; }, why, {}, input.Apis()));
    EXPECT_EQ(why, "joystick 0 (\"Plain Stick\") cannot play the engine: no force feedback");
    EXPECT_FALSE(JoystickDevice::Open(-1, std::nullopt, [this] { return now; }, why, {}, input.Apis()));
    EXPECT_EQ(why, "no joystick with force feedback is attached");
    EXPECT_THAT(input.Calls("CreateDevice"), IsEmpty());
}

}  // namespace
}  // namespace tvx
