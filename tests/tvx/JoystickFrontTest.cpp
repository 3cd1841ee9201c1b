// The joystick front end every system shares, over a fake of a system's driver calls: what the
// driver is told for each of the library's calls, on the periodic path and on a pad's motors,
// when the device goes and when it comes back. Every stop must reach the driver.

#include "tvx/Library.h"
#include "tvx/joystick/JoystickFront.h"

#include <gmock/gmock.h>

#include <tuple>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace tvx {
namespace {

// The engine at half strength, its vibration's period in µs.
PeriodicParams Engine(std::uint32_t period)
{
    PeriodicParams params;
    params.magnitude = 5000;
    params.period = period;
    return params;
}

std::string Motors(const PeriodicParams& params, std::uint32_t ms)
{
    const RumbleLevels levels = RumbleFor(params);
    return "motors " + std::to_string(levels.low) + " " + std::to_string(levels.high) + " " + std::to_string(ms);
}

constexpr RumbleHold kLasting{1000, 500, 0};               // SDL's rumble: lasts, renewed
constexpr RumbleHold kHeld{std::nullopt, 0, kReopenIntervalMs};  // XInput: held until told

// A system's driver as the front end sees it: each call it gets, one line in `calls`.
class FakeJoystick final : public JoystickFront {
public:
    FakeJoystick(std::uint64_t& now, std::vector<std::string>& calls, FeedbackPath path, RumbleHold hold = kLasting)
        : JoystickFront([&now] { return now; }, path, hold), calls(calls)
    {
    }
    ~FakeJoystick() override { Close(); }

    std::string Name() const override { return "Wheel"; }
    using JoystickFront::Changed;
    using JoystickFront::Sent;
    using JoystickFront::Back;
    using JoystickFront::Lost;
    using JoystickFront::MotorsStill;
    using JoystickFront::Polled;

    std::vector<std::string>& calls;
    bool attached = true;
    bool forceOpen = true;
    bool playsConstant = false;
    bool lost = false;                     // ForceLost
    Changed reshape = Changed::Done;
    Sent motors = Sent::Ok;
    bool halts = true;
    std::optional<std::string> reacquireFails;  // its reason

private:
    bool Attached() const override { return attached; }
    bool ForceOpen() const override { return forceOpen; }
    bool PlaysConstant() const override { return playsConstant; }
    std::optional<EffectId> NewEffect(const EffectParams&, std::string&) override
    {
        calls.push_back("new " + std::to_string(m_nextId));
        return m_nextId++;
    }
    bool RunEffect(EffectId id, std::uint32_t iterations, std::string&) override
    {
        const std::string times = iterations == kUntilStopped ? "forever" : "x" + std::to_string(iterations);
        calls.push_back("run " + std::to_string(id) + " " + times);
        return true;
    }
    bool HaltEffect(EffectId id, std::string& error) override
    {
        calls.push_back("halt " + std::to_string(id));
        if (!halts)
            error = "refused";
        return halts;
    }
    Changed ReshapeEffect(EffectId id, const EffectParams&, std::string& error) override
    {
        calls.push_back("reshape " + std::to_string(id));
        if (reshape == Changed::Failed)
            error = "refused";
        return reshape;
    }
    void EraseEffect(EffectId id) override { calls.push_back("erase " + std::to_string(id)); }
    bool ForceLost() const override { return lost; }
    Sent SendMotors(RumbleLevels levels, std::uint32_t ms, std::string& error) override
    {
        calls.push_back("motors " + std::to_string(levels.low) + " " + std::to_string(levels.high) + " " +
                        std::to_string(ms));
        if (motors == Sent::Failed)
            error = "refused";
        return motors;
    }
    void Forget() override
    {
        calls.push_back("forget");
        forceOpen = false;
    }
    void Returned() override { calls.push_back("returned"); }
    bool Reacquire(std::string& error) override
    {
        calls.push_back("reacquire");
        if (reacquireFails) {
            error = *reacquireFails;
            return false;
        }
        forceOpen = true;
        return true;
    }

    EffectId m_nextId = 1;
};

class JoystickFrontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageSink([this](const std::string& line) { messages.push_back(line); });
    }
    void TearDown() override { ResetLibrary(); }

    EffectHandle Create(FakeJoystick& joystick, const EffectParams& params)
    {
        std::string error;
        std::optional<EffectHandle> effect = joystick.CreateEffect(params, error);
        EXPECT_TRUE(effect) << error;
        return effect.value_or(0);
    }
    void Start(FakeJoystick& joystick, EffectHandle effect, std::uint32_t iterations = kUntilStopped)
    {
        std::string error;
        EXPECT_TRUE(joystick.StartEffect(effect, iterations, error)) << error;
    }
    void Change(FakeJoystick& joystick, EffectHandle effect, const EffectParams& params)
    {
        std::string error;
        EXPECT_TRUE(joystick.ChangeEffect(effect, params, error)) << error;
    }

    std::uint64_t now = 1000;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
};

TEST_F(JoystickFrontTest, OnThePeriodicPathEachCallReachesTheDriverOnce)
{
    FakeJoystick wheel(now, calls, FeedbackPath::Haptic);
    const EffectHandle engine = Create(wheel, Engine(50000));
    Start(wheel, engine);
    Change(wheel, engine, Engine(40000));
    wheel.StopEffect(engine);
    Start(wheel, engine, 3);
    wheel.DestroyEffect(engine);
    EXPECT_THAT(calls, ElementsAre("new 1", "run 1 forever", "reshape 1", "halt 1", "run 1 x3", "erase 1"));
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(JoystickFrontTest, AConstantForceIsRefusedWhereItCannotPlay)
{
    for (const auto& [path, playsConstant, refused] : {std::tuple{FeedbackPath::Haptic, false, true},
                                                        std::tuple{FeedbackPath::Haptic, true, false},
                                                        std::tuple{FeedbackPath::Rumble, true, true}}) {
        FakeJoystick joystick(now, calls, path);
        joystick.playsConstant = playsConstant;
        std::string error;
        EXPECT_EQ(joystick.CreateEffect(ConstantParams{}, error).has_value(), !refused);
        EXPECT_EQ(error, refused ? "this joystick cannot play constant forces" : "");
    }
}

// A driver that cannot change an effect in place has dropped it: it is uploaded anew, and runs
// again only if it still plays.
TEST_F(JoystickFrontTest, AnEffectTheDriverDroppedOnAChangeIsUploadedAgain)
{
    FakeJoystick wheel(now, calls, FeedbackPath::Haptic);
    wheel.reshape = FakeJoystick::Changed::Dropped;
    const EffectHandle engine = Create(wheel, Engine(50000));
    Start(wheel, engine);
    Change(wheel, engine, Engine(40000));
    wheel.StopEffect(engine);
    Change(wheel, engine, Engine(30000));
    wheel.DestroyEffect(engine);
    EXPECT_THAT(calls, ElementsAre("new 1", "run 1 forever", "reshape 1", "new 2", "run 2 forever", "halt 2",
                                         "reshape 2", "new 3", "erase 3"));
}

TEST_F(JoystickFrontTest, AFailedStopIsSaidUnlessTheDeviceWentUnderIt)
{
    for (bool lost : {false, true}) {
        messages.clear();
        calls.clear();
        FakeJoystick wheel(now, calls, FeedbackPath::Haptic);
        const EffectHandle engine = Create(wheel, Engine(50000));
        Start(wheel, engine);
        wheel.halts = false;
        wheel.lost = lost;
        wheel.StopEffect(engine);
        EXPECT_THAT(calls, ElementsAre("new 1", "run 1 forever", "halt 1"));
        if (lost)
            EXPECT_THAT(messages, IsEmpty());
        else
            EXPECT_THAT(messages, ElementsAre("tvx: the joystick did not stop an effect: refused"));
    }
}

// A rumble that lasts is renewed by the polls, no sooner than it is due, and a finite play's
// lasts only as long as the play; one the pad holds is sent only when it changes. Stop and
// Destroy leave the motors still.
TEST_F(JoystickFrontTest, TheMotorsFollowTheEffectsAndStopWhenTheyStop)
{
    const PeriodicParams idle = Engine(50000);
    const PeriodicParams revving = Engine(20000);
    PeriodicParams buzz = idle;
    buzz.duration = 50000;
    for (const auto& [hold, expected] :
         {std::pair{kLasting, std::vector<std::string>{Motors(idle, 1000), Motors(idle, 1000), Motors(revving, 1000),
                                                      "motors 0 0 0", Motors(revving, 1000), "motors 0 0 0",
                                                      Motors(buzz, 100), "motors 0 0 0"}},
          std::pair{kHeld, std::vector<std::string>{Motors(idle, 0), Motors(revving, 0), "motors 0 0 0",
                                                   Motors(revving, 0), "motors 0 0 0", Motors(buzz, 0),
                                                   "motors 0 0 0"}}}) {
        calls.clear();
        FakeJoystick pad(now, calls, FeedbackPath::Rumble, hold);
        pad.MotorsStill();
        const EffectHandle engine = Create(pad, idle);
        Start(pad, engine);
        now += 499;
        pad.Polled();  // not due yet
        now += 1;
        pad.Polled();
        Change(pad, engine, revving);
        Change(pad, engine, revving);  // the same levels: nothing to send
        pad.StopEffect(engine);
        Start(pad, engine);
        pad.DestroyEffect(engine);
        Start(pad, Create(pad, buzz), 2);
        now += 100;
        pad.Polled();  // its play has ended
        EXPECT_EQ(calls, expected);
    }
    EXPECT_THAT(messages, IsEmpty());
}

// The end: a pad whose motors may be running is told to stop, even when it was never known
// still; one known still is left alone.
TEST_F(JoystickFrontTest, AtTheEndThePadIsToldToStopUnlessKnownStill)
{
    using Sent = FakeJoystick::Sent;
    struct Case {
        bool knownStill;
        bool playing;
        bool attached;
        Sent sent;
        std::vector<std::string> endCalls;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {true, false, true, Sent::Ok, {}, {}},
        {false, false, true, Sent::Ok, {"motors 0 0 0"}, {}},
        {true, true, true, Sent::Ok, {"motors 0 0 0"}, {}},
        {true, true, true, Sent::Failed, {"motors 0 0 0"}, {"tvx: the gamepad did not stop rumbling: refused"}},
        {true, true, false, Sent::NotConnected, {"motors 0 0 0"},
         {"tvx: \"Wheel\" is unplugged: its effects ended with it"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        messages.clear();
        {
            FakeJoystick pad(now, calls, FeedbackPath::Rumble);
            if (c.knownStill)
                pad.MotorsStill();
            if (c.playing)
                Start(pad, Create(pad, Engine(50000)));
            pad.attached = c.attached;
            pad.motors = c.sent;
            calls.clear();
        }
        EXPECT_EQ(calls, c.endCalls);
        EXPECT_EQ(messages, c.messages);
    }
}

// A rumble the pad refused is tried again at the polls, on a pad that holds its motors no more
// often than every kReopenIntervalMs, and said once.
TEST_F(JoystickFrontTest, ARefusedRumbleIsTriedAgainAtThePollsAndSaidOnce)
{
    const PeriodicParams idle = Engine(50000);
    const PeriodicParams revving = Engine(20000);
    const std::string refused = Motors(revving, 0);
    for (const auto& [hold, expected] :
         {std::pair{kLasting, std::vector<std::string>{Motors(idle, 1000), Motors(revving, 1000), Motors(revving, 1000),
                                                      Motors(revving, 1000), Motors(revving, 1000)}},
          std::pair{kHeld, std::vector<std::string>{Motors(idle, 0), refused, refused, refused}}}) {
        calls.clear();
        messages.clear();
        FakeJoystick pad(now, calls, FeedbackPath::Rumble, hold);
        pad.MotorsStill();
        const EffectHandle engine = Create(pad, idle);
        Start(pad, engine);
        pad.motors = FakeJoystick::Sent::Failed;
        std::string error;
        EXPECT_FALSE(pad.ChangeEffect(engine, revving, error));
        EXPECT_EQ(error, "refused");
        pad.Polled();
        now += 1;
        pad.Polled();
        now += kReopenIntervalMs - 1;
        pad.motors = FakeJoystick::Sent::Ok;
        pad.Polled();
        now += 1;
        pad.Polled();  // taken: nothing more is due
        EXPECT_EQ(calls, expected);
        EXPECT_THAT(messages, ElementsAre("tvx: the gamepad's rumble could not be renewed: refused"));
    }
}

// Unplugged, the driver lets go; an effect changed meanwhile is kept. Back, its force feedback
// is looked for at once, and while the system does not offer it, said once and looked for again
// every kReopenIntervalMs of polls; found, what was playing plays again.
TEST_F(JoystickFrontTest, LostAndBackThePlayingEffectsPlayAgainOnceTheDriverHasIt)
{
    FakeJoystick wheel(now, calls, FeedbackPath::Haptic);
    const EffectHandle engine = Create(wheel, Engine(50000));
    const EffectHandle stopped = Create(wheel, Engine(50000));
    Start(wheel, engine);
    calls.clear();

    wheel.Lost();
    std::string error;
    EXPECT_FALSE(wheel.ChangeEffect(engine, Engine(40000), error));
    EXPECT_EQ(error, "the joystick is not connected");
    wheel.StopEffect(stopped);  // nothing on the device to stop

    wheel.reacquireFails = "DirectInput does not offer it";
    wheel.Back();
    now += kReopenIntervalMs - 1;
    wheel.Polled();
    wheel.reacquireFails.reset();
    wheel.Polled();
    now += 1;
    wheel.Polled();
    wheel.Polled();
    EXPECT_THAT(calls, ElementsAre("forget", "returned", "reacquire", "reacquire", "new 3", "run 3 forever", "new 4"));
    EXPECT_THAT(messages, ElementsAre("tvx: the joystick came back, its force feedback not yet: "
                                      "DirectInput does not offer it"));
}

TEST_F(JoystickFrontTest, LostAndBackAPadGetsWhatPlaysNow)
{
    const PeriodicParams revving = Engine(20000);
    FakeJoystick pad(now, calls, FeedbackPath::Rumble, kHeld);
    pad.MotorsStill();
    const EffectHandle engine = Create(pad, Engine(50000));
    Start(pad, engine);
    calls.clear();

    pad.Lost();
    pad.motors = FakeJoystick::Sent::NotConnected;
    std::string error;
    EXPECT_FALSE(pad.ChangeEffect(engine, revving, error));  // kept for when it is back
    EXPECT_EQ(error, "the gamepad is not connected");
    pad.motors = FakeJoystick::Sent::Ok;
    pad.Back();
    pad.Polled();
    EXPECT_THAT(calls, ElementsAre("forget", Motors(revving, 0), "returned", "reacquire", Motors(revving, 0)));
    EXPECT_THAT(messages, IsEmpty());
}

}  // namespace
}  // namespace tvx
