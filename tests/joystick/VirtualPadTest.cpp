// The joystick device on SDL's virtual joysticks, which need no hardware: a gamepad that can only
// rumble (the callback records what its motors were told), its axes, unplugging and plugging it
// back. Virtual joysticks cannot be haptic devices, so the haptic path is not played here.

#include "tvx/Library.h"
#include "tvx/linux/DeviceSurvey.h"
#include "tvx/linux/JoystickDevice.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstring>
#include <thread>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace tvx {
namespace {

using Motors = std::pair<Uint16, Uint16>;

// Turns RumbleLevels into the (low, high) pair that RecordRumble stores, so expected levels
// compare directly with a recorded vector.
Motors M(RumbleLevels levels)
{
    return {levels.low, levels.high};
}

// SDL's Rumble callback for the virtual pad: userdata is the vector that Attach put in
// desc.userdata, so that vector must outlive the pad. Returning 0 reports the rumble as done.
int RecordRumble(void* userdata, Uint16 low, Uint16 high)
{
    static_cast<std::vector<Motors>*>(userdata)->emplace_back(low, high);
    return 0;
}

// Only magnitude and period are set; every other field keeps PeriodicParams' defaults, which
// several tests rely on when they compare levels.
PeriodicParams Engine(std::uint32_t magnitude, std::uint32_t period)
{
    PeriodicParams params;
    params.magnitude = magnitude;
    params.period = period;
    return params;
}

constexpr const char* kPadName = "Zorbo Virtual Pad";

class VirtualPadTest : public ::testing::Test {
protected:
    // Each test starts with a rumbling two-axis pad; a test that needs another name or shape
    // unplugs it and plugs a new one.
    void SetUp() override
    {
        // Our own hold on the subsystem keeps the virtual pad alive between devices.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        Plug();
    }

    // The device is released first, while its pad is still attached. The pad is then detached only
    // if the test has not done so already, and the subsystem hold taken in SetUp is released last.
    void TearDown() override
    {
        device.reset();
        if (m_pad)
            Unplug();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    // Attaches the pad and opens a handle of the test's own, for moving its axes; that handle
    // also keeps SDL from stopping the motors itself when the device closes its own.
    void Plug(bool rumbles = true, const char* name = kPadName, Uint16 axes = 2)
    {
        // The fixture's pad reports its rumbles into `motors`.
        Attach(m_pad, motors, rumbles, name, axes);
    }

    static void Attach(SDL_Joystick*& pad, std::vector<Motors>& record, bool rumbles = true,
                       const char* name = kPadName, Uint16 axes = 2)
    {
        // Zero-initialised, so every descriptor field not set below stays zero.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = axes;
        // For 2 axes this is 0b11 (axes 0 and 1); for 6 it is 0b111111.
        desc.axis_mask = (1u << axes) - 1;  // SDL's game-controller axes, in its order
        desc.nbuttons = 4;
        desc.vendor_id = 0x1234;
        desc.product_id = axes == 2 ? 0x5678 : 0x5679;  // SDL keeps the first mapping it made for a product
        desc.name = name;
        // RecordRumble appends to this vector, so `record` must live longer than the pad.
        desc.userdata = &record;
        // With no callback the pad cannot rumble, which the no-force-feedback tests depend on.
        desc.Rumble = rumbles ? RecordRumble : nullptr;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        // A failed ASSERT returns from Attach at once and leaves `pad` null.
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(index);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
    }

    void Unplug() { Detach(m_pad); }

    // Device indices shift as joysticks come and go, so the pad's current index is found again
    // from its instance ID. It is detached only if it is still listed, and the handle is closed
    // and nulled in every case, so TearDown can tell that it is gone.
    static void Detach(SDL_Joystick*& pad)
    {
        if (const int index = IndexOf(pad); index >= 0) {
            ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
        }
        SDL_JoystickClose(pad);
        pad = nullptr;
    }

    int PadIndex() const { return IndexOf(m_pad); }

    // A linear search over the current device indices that matches instance IDs; -1 when the pad
    // is no longer attached.
    static int IndexOf(SDL_Joystick* pad)
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(pad))
                return i;
        }
        return -1;
    }

    // The clock passed in returns the fixture's `now`, so tests move the device's time by adding
    // to `now`. Because the lambda captures `this`, the device must be gone before the fixture is,
    // which TearDown ensures.
    void Open()
    {
        std::string why;
        device = JoystickDevice::Open(PadIndex(), std::nullopt, [this] { return now; }, why);
        ASSERT_NE(device, nullptr) << why;
        input = device->DirectInputDevice();
        ASSERT_NE(input, nullptr);
    }

    // The header gives the size of the whole property, the size of the header, the axis's offset
    // in DIJOYSTATE, and says the axis is picked by that offset. Every axis expectation below is
    // on this -100..100 scale.
    void SetRange(DWORD axis)
    {
        DIPROPRANGE range;
        range.diph = {sizeof range, sizeof range.diph, axis, DIPH_BYOFFSET};
        range.lMin = -100;
        range.lMax = 100;
        ASSERT_EQ(input->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    }

    // Poll comes first because GetDeviceState only returns what the last Poll sampled;
    // PollReadsTheAxesIntoTheirRanges checks this.
    HRESULT Read(DIJOYSTATE& state)
    {
        input->Poll();
        return input->GetDeviceState(sizeof state, &state);
    }

    // A failure is recorded but not fatal, and 0 is returned so the test can go on.
    EffectHandle Create(const PeriodicParams& params)
    {
        std::string error;
        std::optional<EffectHandle> handle = device->CreateEffect(params, error);
        EXPECT_TRUE(handle) << error;
        return handle.value_or(0);
    }

    void Start(EffectHandle handle, std::uint32_t iterations = kUntilStopped)
    {
        std::string error;
        EXPECT_TRUE(device->StartEffect(handle, iterations, error)) << error;
    }

    void Change(EffectHandle handle, const PeriodicParams& params)
    {
        std::string error;
        EXPECT_TRUE(device->ChangeEffect(handle, params, error)) << error;
    }

    std::vector<Motors> motors;  // every call of the pad's rumble callback
    // The injected clock read by the device through Open's lambda; tests only ever add to it.
    std::uint64_t now = 1000;
    std::unique_ptr<DeviceBackend> device;
    // Set by Open from the device; null until then.
    IDirectInputDevice2* input = nullptr;
    SDL_Joystick* m_pad = nullptr;
};

TEST_F(VirtualPadTest, FoundAsARumbleOnlyGamepadWithItsName)
{
    // OpenJoystickDevice(-1) and the survey's automatic pick would consider any other joystick
    // too.
    if (SDL_NumJoysticks() != 1)
        GTEST_SKIP() << "other joysticks are attached";
    EXPECT_EQ(SurveyDevices(std::nullopt).autoPick, 0);
    std::string why;
    std::unique_ptr<DeviceBackend> found = OpenJoystickDevice(-1, std::nullopt, why);
    ASSERT_NE(found, nullptr) << why;
    EXPECT_EQ(found->Kind(), 3);
    EXPECT_EQ(found->Name(), kPadName);
    EXPECT_EQ(static_cast<JoystickDevice&>(*found).Path(), FeedbackPath::Rumble);

    DIDEVICEINSTANCE info;
    // A nonzero fill, so a product name written without its terminator could not match kPadName.
    std::memset(&info, 0x55, sizeof info);
    info.dwSize = sizeof info;
    ASSERT_EQ(found->DirectInputDevice()->GetDeviceInfo(&info), DI_OK);
    EXPECT_STREQ(info.tszProductName, kPadName);
    info.dwSize = 576;
    EXPECT_EQ(found->DirectInputDevice()->GetDeviceInfo(&info), DIERR_INVALIDPARAM);
}

TEST_F(VirtualPadTest, ALongNameIsCutToTheRecordBeforeAWholeCharacter)
{
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\u6f22";  // three bytes each: 259 would end inside the 87th
    // Both expectations keep 259 bytes before the terminator. The ASCII name is cut at 259. The
    // wide one, 300 bytes, is cut at 258 = 86 × 3, because 259 would keep only part of the 87th
    // character.
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {std::string(300, 'n'), std::string(259, 'n')},
        {wide, wide.substr(0, 258)},
    };
    for (const auto& c : cases) {
        // The device is released before the pad is unplugged, and each case plugs a pad with its
        // own name and reopens it.
        device.reset();
        Unplug();
        Plug(true, c.name.c_str());
        Open();
        DIDEVICEINSTANCE info{};
        info.dwSize = sizeof info;
        ASSERT_EQ(input->GetDeviceInfo(&info), DI_OK);
        EXPECT_EQ(std::string(info.tszProductName), c.stored);
        EXPECT_EQ(std::string(info.tszInstanceName), c.stored);
    }
}

// Any device may give itself any name: each line Zorbo writes about it shows the name escaped.
TEST_F(VirtualPadTest, AHostileNameReachesNoLineAsItIs)
{
    // Holds control characters, escape sequences, a newline and a byte that is not valid UTF-8;
    // `shown` is the quoted, escaped form that every line must use.
    const char* hostile = "Pad\x1b]0;owned\x07\x1b[2J\n\xff";
    const std::string shown = R"("Pad\x1B]0;owned\x07\x1B[2J\n\xFF")";
    std::vector<std::string> said;
    // The lambda captures `said` by reference, so the sink is cleared below before `said` goes out
    // of scope.
    SetMessageSink([&](const std::string& line) { said.push_back(line); });
    Unplug();
    Plug(true, hostile, 2);
    Open();
    EXPECT_EQ(device->Name(), hostile);  // kept whole, escaped where shown
    // Axis 6 on a two-axis pad produces the first expected line.
    static_cast<JoystickDevice&>(*device).ChooseThrottle({ThrottleChoice::Source::Axis, 6, false});
    // The pad is unplugged while the device is still open, and the expected "unplugged" line names
    // it by the same escaped form.
    Unplug();
    device.reset();
    EXPECT_THAT(said, ElementsAre("tvx: TVX_THROTTLE=axis:6 cannot be used on " + shown +
                                      ": it has 2 axes, numbered from 0; the Y axis is the throttle",
                                  "tvx: " + shown + " is unplugged: its effects ended with it"));
    SetMessageSink(nullptr);

    // A pad that cannot rumble makes the open fail, and the reason names the pad escaped as well.
    Plug(false, hostile);
    std::string why;
    const int index = PadIndex();
    EXPECT_EQ(OpenJoystickDevice(index, std::nullopt, why), nullptr);
    EXPECT_EQ(why, "joystick " + std::to_string(index) + " (" + shown + ") cannot play the engine: no force feedback");
    // Only when this pad is the only joystick is it certain to be listed as joystick:0.
    if (SDL_NumJoysticks() == 1) {
        EXPECT_THAT(FormatSurvey(SurveyDevices(std::nullopt)), ::testing::HasSubstr("  joystick:0  " + shown + "  gamepad\n"));
    }
}

TEST_F(VirtualPadTest, APadThatCannotRumbleHasNoForceFeedback)
{
    Unplug();
    Plug(false);
    if (SDL_NumJoysticks() == 1) {
        // With no rumbling joystick, the survey picks none.
        EXPECT_EQ(SurveyDevices(std::nullopt).autoPick, std::nullopt);
    }
    std::string why;
    const int index = PadIndex();
    EXPECT_EQ(OpenJoystickDevice(index, std::nullopt, why), nullptr);
    EXPECT_EQ(why, "joystick " + std::to_string(index) + " (\"" + kPadName + "\") cannot play the engine: no force feedback");
    // An index equal to the count is one past the last joystick.
    EXPECT_EQ(OpenJoystickDevice(SDL_NumJoysticks(), std::nullopt, why), nullptr);
    EXPECT_EQ(why, "there is no joystick " + std::to_string(SDL_NumJoysticks()));
}

TEST_F(VirtualPadTest, PollReadsTheAxesIntoTheirRanges)
{
    Open();
    SetRange(DIJOFS_X);
    SetRange(DIJOFS_Y);
    struct Case {
        Sint16 rawX, rawY;
        LONG x, y;
    } cases[] = {
        {0, -32768, 0, -100},  // stick pushed forward
        {32767, 32767, 100, 100},
        {-32768, 0, -100, 0},
        {16384, -16384, 50, -50},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(m_pad, 0, c.rawX);
        SDL_JoystickSetVirtualAxis(m_pad, 1, c.rawY);
        DIJOYSTATE state;
        ASSERT_EQ(Read(state), DI_OK);
        EXPECT_EQ(state.lX, c.x) << c.rawX;
        EXPECT_EQ(state.lY, c.y) << c.rawY;
    }

    // Without a Poll nothing new is seen: the host leaves joystick updates to us.
    SDL_JoystickSetVirtualAxis(m_pad, 1, 32767);
    DIJOYSTATE state;
    ASSERT_EQ(input->GetDeviceState(sizeof state, &state), DI_OK);
    // The last case left Y at -50, and the 32767 set above is not seen because no Poll has run.
    EXPECT_EQ(state.lY, -50);
    // A size that is not a DIJOYSTATE's is rejected.
    EXPECT_EQ(input->GetDeviceState(40, &state), DIERR_INVALIDPARAM);
}

// SDL maps a virtual pad's six axes as the two sticks and the two triggers, the right trigger last.
TEST_F(VirtualPadTest, TheChosenControlIsReadAsTheYAxis)
{
    Unplug();
    Plug(true, kPadName, 6);
    Open();
    SetRange(DIJOFS_Y);
    auto* pad = dynamic_cast<JoystickDevice*>(device.get());
    ASSERT_NE(pad, nullptr);
    std::vector<std::string> said;
    SetMessageSink([&](const std::string& line) { said.push_back(line); });
    struct Case {
        const char* throttle;
        int axis;
        Sint16 raw;
        LONG y;
    } cases[] = {
        {"y", 1, -32768, -100},           {"y", 1, 0, 0},
        {"trigger", 5, -32768, 0},        {"trigger", 5, 0, -50},         {"trigger", 5, 32767, -100},
        {"axis:3", 3, -32768, 0},         {"axis:3", 3, 32767, -100},
        {"axis:3:reversed", 3, 32767, 0}, {"axis:3:reversed", 3, -32768, -100},
    };
    for (const Case& c : cases) {
        std::string error;
        pad->ChooseThrottle(ParseThrottleChoice(c.throttle, error).value());
        for (int axis = 0; axis < 6; ++axis)
            SDL_JoystickSetVirtualAxis(m_pad, axis, axis == c.axis ? c.raw : axis == 1 ? 32767 : 0);
        DIJOYSTATE state;
        ASSERT_EQ(Read(state), DI_OK);
        EXPECT_EQ(state.lY, c.y) << c.throttle << " at " << c.raw;
    }
    // Valid choices produce no messages.
    EXPECT_THAT(said, IsEmpty());

    // An axis it lacks: the Y axis, and one line saying so.
    pad->ChooseThrottle({ThrottleChoice::Source::Axis, 6, true});
    // The choice falls back to Y, so Y's raw -32768 reads -100.
    SDL_JoystickSetVirtualAxis(m_pad, 1, -32768);
    DIJOYSTATE state;
    ASSERT_EQ(Read(state), DI_OK);
    EXPECT_EQ(state.lY, -100);
    EXPECT_THAT(said, ElementsAre(std::string("tvx: TVX_THROTTLE=axis:6:reversed cannot be used on \"") + kPadName +
                                  "\": it has 6 axes, numbered from 0; the Y axis is the throttle"));
    SetMessageSink(nullptr);
}

TEST_F(VirtualPadTest, RumbleFollowsTheEffect)
{
    Open();
    const PeriodicParams idle = Engine(5000, 50000);
    const PeriodicParams revving = Engine(5000, 14000);
    EffectHandle engine = Create(idle);
    EXPECT_THAT(motors, IsEmpty());  // uploaded, not playing

    Start(engine);
    // A change while the effect is playing is sent to the motors at once.
    Change(engine, revving);
    Change(engine, revving);  // unchanged: nothing sent
    PeriodicParams reshaped = revving;  // what motors have no use for
    reshaped.waveform = Waveform::Square;
    reshaped.phase = 9000;
    reshaped.offset = 2000;
    // Only waveform, phase and offset differ from what is playing, so nothing is sent; the
    // magnitude change on the next line is sent.
    Change(engine, reshaped);
    Change(engine, Engine(8000, 14000));
    device->StopEffect(engine);
    device->StopEffect(engine);  // harmless when stopped
    // Four sends: idle on start, revving, the new magnitude, and zeros on the first stop.
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(idle)), M(RumbleFor(revving)), M(RumbleFor(Engine(8000, 14000))),
                                    Motors{0, 0}));

    motors.clear();
    Start(engine);
    // Destroying a playing effect stops the motors.
    device->DestroyEffect(engine);
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(Engine(8000, 14000))), Motors{0, 0}));

    motors.clear();
    Start(Create(idle));
    // Releasing the device while an effect is playing also stops the motors.
    device.reset();
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(idle)), Motors{0, 0}));
}

TEST_F(VirtualPadTest, EffectsPlayingTogetherAddUp)
{
    Open();
    EffectHandle a = Create(Engine(5000, 50000));
    EffectHandle b = Create(Engine(3000, 3000));
    Start(a);
    Start(b);
    device->StopEffect(a);
    // The motors get the Combine of every playing effect's levels; when one stops, the other's
    // levels alone are sent.
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(Engine(5000, 50000))),
                                    M(Combine(RumbleFor(Engine(5000, 50000)), RumbleFor(Engine(3000, 3000)))),
                                    M(RumbleFor(Engine(3000, 3000)))));

    std::string error;
    ConstantParams push;
    push.magnitude = 5000;
    // This joystick only rumbles, so it rejects constant forces.
    EXPECT_FALSE(device->CreateEffect(push, error));
    EXPECT_EQ(error, "this joystick cannot play constant forces");
}

TEST_F(VirtualPadTest, AFinitePlayEndsOnItsOwn)
{
    Open();
    PeriodicParams shortBuzz = Engine(10000, 20000);
    shortBuzz.duration = 100000;  // 100 ms, played three times
    // Three plays of 100 ms end at 300 ms on the injected clock, and the end is only noticed by a
    // Poll.
    Start(Create(shortBuzz), 3);
    now += 299;
    input->Poll();
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(shortBuzz))));
    now += 1;
    input->Poll();
    // At 299 ms nothing new has been sent; at 300 the Poll sends zeros.
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(shortBuzz)), Motors{0, 0}));
}

// On SDL's own clock a rumble lasts kRumbleMs unless renewed, and Poll renews it. A second pad,
// started just after and never polled, shows when that time has passed: SDL stops it, while the
// polled one has rumbled on all along.
TEST_F(VirtualPadTest, PollingKeepsTheRumbleGoingAndItStopsWithoutIt)
{
    // A second pad with its own record, so its rumbles can be told apart from the fixture pad's.
    std::vector<Motors> leftMotors;
    SDL_Joystick* leftPad = nullptr;
    Attach(leftPad, leftMotors);
    std::string why;
    std::unique_ptr<DeviceBackend> polled = OpenJoystickDevice(PadIndex(), std::nullopt, why);
    std::unique_ptr<DeviceBackend> left = OpenJoystickDevice(IndexOf(leftPad), std::nullopt, why);
    ASSERT_TRUE(polled && left) << why;
    for (DeviceBackend* pad : {polled.get(), left.get()}) {
        std::optional<EffectHandle> engine = pad->CreateEffect(Engine(5000, 50000), why);
        ASSERT_TRUE(engine && pad->StartEffect(*engine, kUntilStopped, why)) << why;
    }
    const Motors running = M(RumbleFor(Engine(5000, 50000)));
    // Starting the effect sent exactly one rumble to the pad left alone.
    ASSERT_EQ(leftMotors, std::vector<Motors>{running});
    // Polled as the program's ticks do, until SDL stops the pad left alone (or half a minute).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop ends once the last thing sent to the left pad is no longer the running levels,
    // which SDL's expiry makes zeros.
    while (leftMotors.back() == running && std::chrono::steady_clock::now() < deadline) {
        polled->DirectInputDevice()->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(leftMotors.back(), (Motors{0, 0}));
    // Every renewal sent to the polled pad repeats the running levels and never zeros.
    EXPECT_THAT(motors, ::testing::Each(running));
    // The left device is released before its pad is detached, just as TearDown does for the
    // fixture.
    left.reset();
    Detach(leftPad);
}

TEST_F(VirtualPadTest, UnpluggedAndBackResumesSamplingAndRumble)
{
    Open();
    SetRange(DIJOFS_Y);
    const PeriodicParams revving = Engine(5000, 14000);
    EffectHandle engine = Create(Engine(5000, 50000));
    Start(engine);

    Unplug();
    DIJOYSTATE state;
    // Once the pad is gone, every read reports the input lost.
    EXPECT_EQ(Read(state), DIERR_INPUTLOST);
    std::string error;
    EXPECT_FALSE(device->ChangeEffect(engine, revving, error));  // kept for when it returns
    EXPECT_FALSE(error.empty());
    // The name is kept after the pad is gone.
    EXPECT_EQ(device->Name(), kPadName);

    motors.clear();
    Plug();
    SDL_JoystickSetVirtualAxis(m_pad, 1, -32768);
    // The device looks for the pad again only after kReopenIntervalMs on the injected clock. The
    // loss was seen at the starting time, so one millisecond short is still too early.
    now += kReopenIntervalMs - 1;
    EXPECT_EQ(Read(state), DIERR_INPUTLOST);  // not looked for again yet
    EXPECT_THAT(motors, IsEmpty());
    now += 1;
    ASSERT_EQ(Read(state), DI_OK);
    EXPECT_EQ(state.lY, -100);
    // On return, the pad gets the revving levels stored by the change that failed while it was
    // away, and the Y axis set before the reopen is read.
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(revving))));

    Change(engine, Engine(5000, 50000));
    // After the reopen, a change is sent at once again.
    EXPECT_THAT(motors, ElementsAre(M(RumbleFor(revving)), M(RumbleFor(Engine(5000, 50000)))));
}

}  // namespace
}  // namespace tvx
