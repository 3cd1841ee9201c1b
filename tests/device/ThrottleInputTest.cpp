// Device identification and throttle sampling in a stand-in dialog, on simulated devices and the
// headless host's pointer.

#include "device/ThrottleInput.h"
#include "support/LibraryFixture.h"

#include <gmock/gmock.h>

#include <climits>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class InputDlg : public ThrottleInput<InputDlg> {
public:
    static constexpr int kStatusId = 79;  // not the main dialog's: sampling takes it from here
    int m_nDeviceKind = 0;
    DIJOYSTATE m_joyState;
    int m_nThrottle = 0;
    CTavDevice* m_pDevice = nullptr;

    std::vector<std::string> statusLine;  // every text put into it

    // Fails the test if anything other than kStatusId is written, and keeps each text so tests can
    // check the last one or the whole sequence.
    void SetDlgItemText(int id, const char* text)
    {
        EXPECT_EQ(id, kStatusId);
        statusLine.push_back(text);
    }
};

class ThrottleInputTest : public LibraryFixture {
protected:
    // Points sampling at the fixture's host before any test body runs.
    ThrottleInputTest() { dlg.SampleFrom(m_host, nullptr); }

    // The kind goes into the simulated state before CreateDevice, so the new device is of that
    // kind; m_device owns it and the dialog only holds the pointer.
    void Open(int kind)
    {
        m_sim->kind = kind;
        m_device.reset(CTavDevice::CreateDevice(nullptr, nullptr));
        dlg.m_pDevice = m_device.get();
        dlg.m_nDeviceKind = kind;
    }

    // Sets up the axes as start-up does and returns the joystick's counters.
    dinput::SimulatedJoystickState& Joystick() { return *m_sim->joystick; }

    // The raw reading that the -100..100 range reports as `value`.
    static int RawFor(int value) { return static_cast<int>((value + 100) * 65535.0 / 200.0 - 32768.0 + 0.5); }

    InputDlg dlg;
    std::unique_ptr<CTavDevice> m_device;
};

TEST_F(ThrottleInputTest, IdentifiesEachKind)
{
    // setPropertyCalls counts axis-range calls: a stick that opens sets two; when X fails, setup
    // stops after one; when Y fails, it stops after two.
    struct Case {
        int kind;
        bool xFails, yFails;
        DeviceOutcome outcome;
        const char* name;
        int setPropertyCalls;
    } cases[] = {
        {0, false, false, DeviceOutcome::UnknownKind, "", 0},
        {1, false, false, DeviceOutcome::UnknownKind, "", 0},
        {4, false, false, DeviceOutcome::UnknownKind, "", 0},
        {2, false, false, DeviceOutcome::Ready, "Tavrin Palpira Mouse", 0},
        {3, false, false, DeviceOutcome::Ready, "Stick FF 3000", 2},
        {3, true, false, DeviceOutcome::AxisSetupFailed, "Stick FF 3000", 1},
        {3, false, true, DeviceOutcome::AxisSetupFailed, "Stick FF 3000", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.xFails ? ", X fails" : "") + (c.yFails ? ", Y fails" : ""));
        // Fresh simulated state for each case, so counters such as setPropertyCalls and
        // directInputRequests start at zero.
        m_sim = std::make_shared<tvx::SimulatedDeviceState>();
        tvx::SetDeviceFactory(tvx::SimulatedDeviceFactory(m_sim));
        Joystick().productName = "Stick FF 3000";
        Joystick().faults.xRange = c.xFails;
        Joystick().faults.yRange = c.yFails;
        Open(c.kind);

        DeviceIdentity identity = dlg.IdentifyDevice(m_device.get());
        EXPECT_EQ(identity.nKind, c.kind);
        EXPECT_EQ(identity.outcome, c.outcome);
        EXPECT_STREQ(identity.szName, c.name);
        EXPECT_EQ(Joystick().setPropertyCalls, c.setPropertyCalls);
        // Only kind 3 makes a DirectInput request; the mouse and unknown kinds make none.
        if (c.kind != 3) {
            EXPECT_EQ(m_sim->directInputRequests, 0) << "no platform call";
        }
    }
}

TEST_F(ThrottleInputTest, JoystickNamesAreAlwaysTerminatedAndBounded)
{
    Open(3);
    Joystick().productName = std::string(400, 'n');
    DeviceIdentity identity = dlg.IdentifyDevice(m_device.get());
    // A 400-character name is cut to 259 characters and still ends in a terminator.
    EXPECT_EQ(std::strlen(identity.szName), 259u);

    Joystick().faults.deviceInfo = true;
    identity = dlg.IdentifyDevice(m_device.get());
    EXPECT_STREQ(identity.szName, "Force-feedback joystick");
    EXPECT_EQ(identity.outcome, DeviceOutcome::Ready) << "the name is not needed to drive the stick";
}

// The name goes into the window title and the status line as they show it: escaped, and cut
// before a whole character or escape.
TEST_F(ThrottleInputTest, AJoysticksNameIsShownEscaped)
{
    Open(3);
    // Each "\x1B" escape is four bytes, so 64 of them make 256; a 65th plus the three-byte
    // ellipsis would go past 259.
    std::string escapes;
    for (int i = 0; i < 64; ++i)
        escapes += "\\x1B";
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"Lenkrad \u00dcberrollb\u00fcgel \u65b9\u5411\u76d8", "Lenkrad \u00dcberrollb\u00fcgel \u65b9\u5411\u76d8"},
        {"Pad\x1b]0;owned\x07\n\xff", "Pad\\x1B]0;owned\\x07\\n\\xFF"},
        {std::string(259, '\x1b'), escapes + "\u2026"},  // 64 escapes and the marker fill 259 bytes
    };
    for (const auto& c : cases) {
        Joystick().productName = c.name;
        EXPECT_EQ(dlg.IdentifyDevice(m_device.get()).szName, c.shown);
    }
}

// The table fits 100 - y*100/height, truncated and clamped to 0..100: row 8 of 768 gives 100 - 1 =
// 99, row 7 gives 100, row 767 gives 1, and rows above or below the screen clamp to 100 or 0, even
// at INT_MIN and INT_MAX.
TEST_F(ThrottleInputTest, MouseThrottleIsThePointersHeight)
{
    Open(2);
    struct Case {
        int height, y, throttle;
    } cases[] = {
        {768, 0, 100},   {768, 7, 100},  {768, 8, 99},   {768, 384, 50}, {768, 761, 1},  {768, 767, 1},
        {600, 0, 100},   {600, 5, 100},  {600, 300, 50}, {600, 594, 1},  {600, 599, 1},
        // Off the primary screen, on a monitor above or below it.
        {768, -1, 100},  {768, -900, 100}, {768, 768, 0}, {768, 5000, 0}, {768, INT_MIN, 100}, {768, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        m_host.SetPrimaryScreenHeight(c.height);
        m_host.MovePointer(10, c.y);
        dlg.SampleThrottle();
        EXPECT_EQ(dlg.m_nThrottle, c.throttle) << c.height << " rows, row " << c.y;
        EXPECT_EQ(dlg.statusLine.back(), "Y = " + std::to_string(c.throttle));
    }
}

// A lost pointer and then a zero-height screen each make a failed sample: the throttle keeps its
// 42 and the status line gets nothing.
TEST_F(ThrottleInputTest, AnUnreadablePointerOrScreenIsAFailedSample)
{
    Open(2);
    dlg.m_nThrottle = 42;
    m_host.LosePointer();
    dlg.SampleThrottle();
    m_host.MovePointer(0, 0);
    m_host.SetPrimaryScreenHeight(0);
    dlg.SampleThrottle();
    EXPECT_EQ(dlg.m_nThrottle, 42);
    EXPECT_THAT(dlg.statusLine, IsEmpty());
}

// The axis range is -100..100, so lY reads back the pushed value; pushing forward (negative) gives
// that much throttle, while centre or backward gives 0. The six samples make six polls.
TEST_F(ThrottleInputTest, JoystickThrottleIsTheStickPushedForward)
{
    Open(3);
    ASSERT_EQ(dlg.IdentifyDevice(m_device.get()).outcome, DeviceOutcome::Ready);
    std::pair<int, int> cases[] = {{-100, 100}, {-37, 37}, {0, 0}, {60, 0}, {100, 0}};
    for (auto [axis, throttle] : cases) {
        Joystick().rawY = RawFor(axis);
        dlg.SampleThrottle();
        EXPECT_EQ(dlg.m_joyState.lY, axis);
        EXPECT_EQ(dlg.m_nThrottle, throttle) << axis;
        EXPECT_EQ(dlg.statusLine.back(), "Y = " + std::to_string(throttle)) << "the throttle, not the axis";
    }
    Joystick().rawY = -32768;
    dlg.SampleThrottle();
    EXPECT_EQ(dlg.m_nThrottle, 100);
    EXPECT_EQ(Joystick().pollCalls, 6);
}

// A state error keeps the last throttle and writes no status; a lost connection is shown on every
// sample until the device answers again with its new reading of -90, shown as 90.
TEST_F(ThrottleInputTest, OnlyALostConnectionIsShown)
{
    Open(3);
    dlg.IdentifyDevice(m_device.get());
    Joystick().rawY = RawFor(-50);
    dlg.SampleThrottle();
    Joystick().rawY = RawFor(-90);

    Joystick().faults.stateError = true;
    dlg.SampleThrottle();
    EXPECT_EQ(dlg.m_nThrottle, 50);
    EXPECT_THAT(dlg.statusLine, ElementsAre("Y = 50"));

    Joystick().faults.stateError = false;
    Joystick().faults.inputLost = true;
    dlg.SampleThrottle();
    dlg.SampleThrottle();
    EXPECT_EQ(dlg.m_nThrottle, 50);
    EXPECT_THAT(dlg.statusLine,
                ElementsAre("Y = 50", "ERROR: Device connection lost.", "ERROR: Device connection lost."));

    Joystick().faults.inputLost = false;  // the device is back
    dlg.SampleThrottle();
    EXPECT_EQ(dlg.statusLine.back(), "Y = 90");
}

// Open is never called, so m_pDevice is null: neither kind 3 nor an unknown kind changes the
// throttle or writes status.
TEST_F(ThrottleInputTest, WithoutADeviceTheJoystickPathDoesNothing)
{
    dlg.m_nThrottle = 7;
    for (int kind : {3, 0, 4}) {
        dlg.m_nDeviceKind = kind;
        dlg.SampleThrottle();
    }
    EXPECT_EQ(dlg.m_nThrottle, 7);
    EXPECT_THAT(dlg.statusLine, IsEmpty());
}

// The raw range -32768..32767 maps linearly onto min..max; a default range gives 0 and 65535 at
// its ends, and the full int range reaches INT_MAX without overflow.
TEST(AxisRange, ScalesTheFullRawRangeOntoTheSetRange)
{
    dinput::AxisRange range{-100, 100};
    EXPECT_EQ(dinput::ScaleAxis(-32768, range), -100);
    EXPECT_EQ(dinput::ScaleAxis(0, range), 0);
    EXPECT_EQ(dinput::ScaleAxis(32767, range), 100);
    EXPECT_EQ(dinput::ScaleAxis(-32768, {}), 0);
    EXPECT_EQ(dinput::ScaleAxis(32767, {}), 65535);
    EXPECT_EQ(dinput::ScaleAxis(32767, {INT_MIN, INT_MAX}), INT_MAX);
}

// Set refuses a min not below max (here 10 and 10), a wrong header size, an object other than
// DIJOFS_Y, another property and a null header, and each refusal leaves the range as it was.
TEST(AxisRange, RefusesMalformedRecords)
{
    dinput::AxisRanges ranges;
    DIPROPRANGE good{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIJOFS_Y, DIPH_BYOFFSET}, -10, 10};
    EXPECT_EQ(ranges.Set(DIPROP_RANGE, &good.diph), DI_OK);
    EXPECT_EQ(ranges.Y().min, -10);

    DIPROPRANGE bad = good;
    bad.lMin = 10;
    EXPECT_TRUE(FAILED(ranges.Set(DIPROP_RANGE, &bad.diph)));
    bad = good;
    bad.diph.dwSize = 16;
    EXPECT_TRUE(FAILED(ranges.Set(DIPROP_RANGE, &bad.diph)));
    bad = good;
    bad.diph.dwObj = 8;
    EXPECT_TRUE(FAILED(ranges.Set(DIPROP_RANGE, &bad.diph)));
    EXPECT_TRUE(FAILED(ranges.Set(DIPROP_RANGE + 1, &good.diph)));
    EXPECT_TRUE(FAILED(ranges.Set(DIPROP_RANGE, nullptr)));
    EXPECT_EQ(ranges.Y().min, -10) << "a refused record changes nothing";
}

}  // namespace
