// What a joystick is told, worked out without one: the rumble mapping (the table in
// docs/rumble.md), which way a joystick plays effects, and the SDL effects of the haptic path,
// which only real hardware could play.

#include "tvx/linux/JoystickDevice.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Sets only magnitude and period; every other field keeps its default.
PeriodicParams Periodic(std::uint32_t magnitude, std::uint32_t period)
{
    PeriodicParams params;
    params.magnitude = magnitude;
    params.period = period;
    return params;
}

// Magnitudes run 0 to 10000 and periods are in microseconds: 50000 and slower put everything on
// the heavy (low) motor, 3000 and faster everything on the light (high) one; at full strength the
// two always total 65535, e.g. 35883 + 29652 at 14000, and 5000 gives 32768, half of 65535 rounded
// up.
TEST(RumbleMapping, FollowsTheDocumentedTable)
{
    struct Case {
        std::uint32_t magnitude, period;
        RumbleLevels levels;
    } cases[] = {
        {10000, 60000, {65535, 0}},  // slower than idle: all on the heavy motor
        {10000, 50000, {65535, 0}},  {10000, 40000, {60337, 5198}}, {10000, 30000, {53636, 11899}},
        {10000, 20000, {44191, 21344}}, {10000, 14000, {35883, 29652}}, {10000, 10000, {28045, 37490}},
        {10000, 5000, {11899, 53636}}, {10000, 3000, {0, 65535}},
        {10000, 1000, {0, 65535}},  // faster than 333 Hz: all on the light motor
        {5000, 50000, {32768, 0}},   {5000, 14000, {17942, 14826}}, {5000, 3000, {0, 32768}},
        {0, 20000, {0, 0}},
        {12000, 50000, {65535, 0}},  // beyond full strength
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "magnitude " << c.magnitude << " period " << c.period);
        EXPECT_EQ(RumbleFor(Periodic(c.magnitude, c.period)), c.levels);
    }
}

TEST(RumbleMapping, KeepsTheStrengthAndMovesItTowardTheLightMotorAsTheEngineRevs)
{
    // Starting at 50000, all heavy, each period 1000 µs shorter down to 3000 must move strength
    // strictly from low to high while the total stays at 7000 × 65535 / 10000 = 45874.5, rounded
    // to 45875.
    RumbleLevels previous = RumbleFor(Periodic(7000, 50000));
    for (std::uint32_t period = 49000; period >= 3000; period -= 1000) {
        RumbleLevels levels = RumbleFor(Periodic(7000, period));
        EXPECT_EQ(levels.low + levels.high, 45875) << period;  // 7000 / 10000 of 0xFFFF
        EXPECT_LT(levels.low, previous.low) << period;
        EXPECT_GT(levels.high, previous.high) << period;
        previous = levels;
    }
}

TEST(RumbleMapping, CombinedEffectsAddUpAndSaturate)
{
    // Sums per motor; 60000 + 6000 and 10 + 65535 both pass 0xFFFF and clamp to it rather than
    // wrap.
    EXPECT_EQ(Combine({1000, 2000}, {30, 40}), (RumbleLevels{1030, 2040}));
    EXPECT_EQ(Combine({60000, 10}, {6000, 0xFFFF}), (RumbleLevels{0xFFFF, 0xFFFF}));
}

// The cases fix the order of the choice: periodic before constant, rumble before constant, and
// when both periodic and rumble are offered, rumble only for a gamepad or for the xpad or
// playstation drivers.
TEST(FeedbackPath, ChosenFromWhatTheJoystickOffersAndWhatItIs)
{
    constexpr unsigned int kSine = SDL_HAPTIC_SINE;
    // What the kernel's force-feedback core shows of a periodic device and of a memless rumble
    // pad alike: periodic effects and rumble both.
    constexpr unsigned int kBoth = SDL_HAPTIC_SINE | SDL_HAPTIC_TRIANGLE | SDL_HAPTIC_LEFTRIGHT | SDL_HAPTIC_GAIN;
    using K = JoystickKind;
    // Inside this test Periodic names FeedbackPath::Haptic and shadows the helper function of the
    // same name.
    constexpr auto Periodic = FeedbackPath::Haptic;
    constexpr auto Rumble = FeedbackPath::Rumble;
    constexpr auto None = FeedbackPath::None;
    constexpr auto Constant = FeedbackPath::Constant;
    struct Case {
        unsigned int features;
        bool canRumble;
        JoystickKind kind;
        const char* driver;
        std::optional<FeedbackPath> forced;
        FeedbackPath path;
    } cases[] = {
        {kSine | SDL_HAPTIC_CONSTANT | SDL_HAPTIC_GAIN, false, K::Unknown, "", {}, Periodic},
        {SDL_HAPTIC_TRIANGLE, true, K::Gamepad, "", {}, Periodic},  // periodic, and rumble besides
        {kBoth, false, K::Gamepad, "", {}, Periodic},
        // Both offered: the device decides.
        {kBoth, true, K::Unknown, "", {}, Periodic},
        {kBoth, true, K::Wheel, "", {}, Periodic},
        {kBoth, true, K::Stick, "hid-generic", {}, Periodic},
        {kBoth, true, K::Gamepad, "", {}, Rumble},
        {kBoth, true, K::Unknown, "xpad", {}, Rumble},
        {kBoth, true, K::Wheel, "playstation", {}, Rumble},
        // The user decides.
        {kBoth, true, K::Gamepad, "xpad", FeedbackPath::Haptic, Periodic},
        {kBoth, true, K::Wheel, "", FeedbackPath::Rumble, Rumble},
        {SDL_HAPTIC_LEFTRIGHT, true, K::Gamepad, "", FeedbackPath::Haptic, Rumble},
        {kSine, false, K::Wheel, "", FeedbackPath::Rumble, Periodic},
        {SDL_HAPTIC_CONSTANT, false, K::Wheel, "", FeedbackPath::Rumble, Constant},
        {SDL_HAPTIC_CONSTANT, false, K::Wheel, "", FeedbackPath::Haptic, Constant},
        {kBoth | SDL_HAPTIC_CONSTANT, true, K::Wheel, "", FeedbackPath::Constant, Constant},
        {kBoth, true, K::Gamepad, "", FeedbackPath::Constant, Rumble},  // no constant force: its own choice
        {0, false, K::Unknown, "", FeedbackPath::Constant, None},
        // No periodic effects.
        {0, true, K::Gamepad, "", {}, Rumble},  // no haptic device, as pads under SDL's own drivers
        {SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SPRING, true, K::Unknown, "", {}, Rumble},
        {SDL_HAPTIC_CONSTANT | SDL_HAPTIC_AUTOCENTER, false, K::Wheel, "logitech", {}, Constant},
        {0, false, K::Unknown, "", {}, None},
    };
    for (const Case& c : cases) {
        // A forced path is honoured only when the device offers it: forced periodic on a
        // rumble-only pad gives rumble, forced rumble without rumble gives periodic or constant,
        // and forced constant without constant force keeps the automatic choice.
        FeedbackDecision d = ChooseFeedbackPath({c.features, c.canRumble, c.kind, c.driver, c.forced});
        EXPECT_EQ(d.path, c.path) << std::hex << c.features << " " << c.canRumble << " " << d.reason;
        // Every decision, None included, carries a reason for the survey text.
        EXPECT_FALSE(d.reason.empty());
    }
}

TEST(FeedbackPath, OverrideFromItsText)
{
    // forced starts set, so the first check shows that empty text clears it rather than leaving it
    // alone.
    std::optional<FeedbackPath> forced = FeedbackPath::Rumble;
    std::string error;
    EXPECT_TRUE(ParseFeedbackOverride("", forced, error));
    EXPECT_EQ(forced, std::nullopt);
    EXPECT_TRUE(ParseFeedbackOverride("periodic", forced, error));
    EXPECT_EQ(forced, FeedbackPath::Haptic);
    EXPECT_TRUE(ParseFeedbackOverride("rumble", forced, error));
    EXPECT_EQ(forced, FeedbackPath::Rumble);
    EXPECT_TRUE(ParseFeedbackOverride("constant", forced, error));
    EXPECT_EQ(forced, FeedbackPath::Constant);
    EXPECT_TRUE(ParseFeedbackOverride("auto", forced, error));
    EXPECT_EQ(forced, std::nullopt);
    // Matching is case-sensitive; the error lists the accepted words.
    EXPECT_FALSE(ParseFeedbackOverride("Periodic", forced, error));
    EXPECT_EQ(error, "\"Periodic\" is no feedback path (auto, periodic, rumble, constant)");
    // The refused text is echoed escaped, so its control bytes never reach the message.
    EXPECT_FALSE(ParseFeedbackOverride("\x1b[2J\n", forced, error));
    EXPECT_EQ(error, "\"\\x1B[2J\\n\" is no feedback path (auto, periodic, rumble, constant)");
    // A 100000-byte input still yields an error of bounded length.
    EXPECT_FALSE(ParseFeedbackOverride(std::string(100'000, 'p'), forced, error));
    EXPECT_LT(error.size(), 500u);
}

// The four waveforms the fallback cases below choose among, all offered at once.
constexpr unsigned int kAllWaveforms =
    SDL_HAPTIC_SINE | SDL_HAPTIC_TRIANGLE | SDL_HAPTIC_SAWTOOTHUP | SDL_HAPTIC_SAWTOOTHDOWN;

TEST(HapticEffect, ThePeriodicEngineEffect)
{
    // Units traced: period 50000 µs becomes 50 ms, magnitude 5000 of 10000 becomes 16384 of 32767
    // (16383.5 rounded), offset -10000 scales to -32767, and phase passes through unchanged.
    PeriodicParams params = Periodic(5000, 50000);
    params.phase = 9000;
    params.offset = -10000;
    SDL_HapticPeriodic p = HapticEffectFor(params, kAllWaveforms).periodic;
    EXPECT_EQ(p.type, SDL_HAPTIC_SINE);
    // With the default duration the length is SDL_HAPTIC_INFINITY.
    EXPECT_EQ(p.length, SDL_HAPTIC_INFINITY);
    EXPECT_EQ(p.delay, 0);
    EXPECT_EQ(p.period, 50);
    EXPECT_EQ(p.magnitude, 16384);
    EXPECT_EQ(p.offset, -32767);
    EXPECT_EQ(p.phase, 9000);
    EXPECT_EQ(p.attack_length, 0);
    EXPECT_EQ(p.attack_level, 0);
    EXPECT_EQ(p.fade_length, 0);
    // SDL polar directions are in hundredths of a degree.
    EXPECT_EQ(p.direction.type, SDL_HAPTIC_POLAR);
    EXPECT_EQ(p.direction.dir[0], 9000);
}

// Microseconds become milliseconds rounded to nearest, 1500 to 2 and 14285 to 14, with a floor of
// 1 for both period and length; 60000000 µs fits the 16-bit period as 60000.
TEST(HapticEffect, ConvertsUnits)
{
    struct Case {
        std::uint32_t period, duration;
        Uint16 sdlPeriod;
        Uint32 sdlLength;
    } cases[] = {
        {14285, kInfinite, 14, SDL_HAPTIC_INFINITY},
        {1500, 2500000, 2, 2500},
        {400, 300, 1, 1},  // never 0: a length of 0 would play forever
        {60000000, 1000, 60000, 1},
    };
    for (const Case& c : cases) {
        PeriodicParams params = Periodic(10000, c.period);
        params.duration = c.duration;
        SDL_HapticPeriodic p = HapticEffectFor(params, kAllWaveforms).periodic;
        EXPECT_EQ(p.period, c.sdlPeriod) << c.period;
        EXPECT_EQ(p.length, c.sdlLength) << c.duration;
        EXPECT_EQ(p.magnitude, 32767);
    }

    PeriodicParams enveloped = Periodic(10000, 50000);
    // By the results, the fields are attack level, attack length, fade level and fade length: 2500
    // gives 8192 (8191.75 rounded), 100000 µs gives 100 ms, 10000 gives 32767 and 250400 µs gives
    // 250 ms.
    enveloped.envelope = Envelope{2500, 100000, 10000, 250400};
    SDL_HapticPeriodic p = HapticEffectFor(enveloped, kAllWaveforms).periodic;
    EXPECT_EQ(p.attack_level, 8192);
    EXPECT_EQ(p.attack_length, 100);
    EXPECT_EQ(p.fade_level, 32767);
    EXPECT_EQ(p.fade_length, 250);

    // A constant level keeps its sign: -5000 of 10000 gives -16384 (-16383.5 rounded away from
    // zero), and 1000000 µs gives a 1000 ms length.
    SDL_HapticConstant c = HapticEffectFor(ConstantParams{-5000, 1000000, std::nullopt}, SDL_HAPTIC_CONSTANT).constant;
    EXPECT_EQ(c.type, SDL_HAPTIC_CONSTANT);
    EXPECT_EQ(c.level, -16384);
    EXPECT_EQ(c.length, 1000u);
}

// When the wanted waveform is missing, the cases fall back to sine if the device has it, else to
// triangle; square always plays as sine.
TEST(HapticEffect, WaveformsFallBackToWhatTheDeviceHas)
{
    struct Case {
        Waveform waveform;
        unsigned int features;
        unsigned int type;
    } cases[] = {
        {Waveform::Sine, kAllWaveforms, SDL_HAPTIC_SINE},
        {Waveform::Square, kAllWaveforms, SDL_HAPTIC_SINE},  // SDL2 has no square
        {Waveform::Triangle, kAllWaveforms, SDL_HAPTIC_TRIANGLE},
        {Waveform::SawtoothUp, kAllWaveforms, SDL_HAPTIC_SAWTOOTHUP},
        {Waveform::SawtoothDown, kAllWaveforms, SDL_HAPTIC_SAWTOOTHDOWN},
        {Waveform::Triangle, SDL_HAPTIC_SINE, SDL_HAPTIC_SINE},
        {Waveform::Sine, SDL_HAPTIC_SAWTOOTHUP | SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_TRIANGLE},
    };
    for (const Case& c : cases) {
        PeriodicParams params = Periodic(5000, 20000);
        params.waveform = c.waveform;
        EXPECT_EQ(HapticEffectFor(params, c.features).type, c.type) << WaveformName(c.waveform) << " " << c.features;
    }
}

}  // namespace
}  // namespace tvx
