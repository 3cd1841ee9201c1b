// The levels a constant-force device is updated to, driven tick by tick as the device's update
// thread drives them from the clock.

#include "tvx/synth/ConstantLevels.h"

#include "Fundamental.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using tvx::ConstantLevels;
using tvx::ForceLevel;

// This is update ticks per second, with kIntervalUs being the length of one tick in µs.
constexpr double kTicksPerSecond = 1e6 / ConstantLevels::kIntervalUs;

tvx::PeriodicParams Engine(std::uint32_t magnitude, std::uint32_t period, std::int32_t offset = 0)
{
    tvx::PeriodicParams p;
    p.magnitude = magnitude;
    p.period = period;
    p.offset = offset;
    return p;
}

// Returns the handle so a test can Change, Stop or start the voice again.
tvx::EffectHandle StartNew(ConstantLevels& levels, const tvx::PeriodicParams& params)
{
    std::string error;
    auto handle = levels.Voices().Create(params, error);
    EXPECT_TRUE(handle) << error;
    levels.Voices().Start(*handle, tvx::kUntilStopped);
    return *handle;
}

// Asks for the levels of ticks [from, to) in increasing order, the way the update thread asks for
// them.
std::vector<std::int16_t> Ticks(ConstantLevels& levels, std::uint64_t from, std::uint64_t to)
{
    std::vector<std::int16_t> out;
    for (std::uint64_t tick = from; tick < to; ++tick)
        out.push_back(levels.LevelAt(tick));
    return out;
}

// The mean amplitude of a sine of `period` µs from each three ticks in a row, wherever the
// ticks fall on it: x(k)² + ((x(k+1) - x(k-1)) / (2 sin ω))² is the amplitude squared.
double Amplitude(const std::vector<std::int16_t>& s, std::uint32_t period)
{
    // w is the phase step per tick in radians. The central difference divided by 2 sin w gives the
    // cosine component, and hypot with the sample gives the amplitude. Every interior tick is
    // averaged, so at least three samples are needed.
    const double w = 2 * std::numbers::pi * ConstantLevels::kIntervalUs / period;
    double sum = 0;
    for (std::size_t k = 1; k + 1 < s.size(); ++k)
        sum += std::hypot(s[k], (s[k + 1] - s[k - 1]) / (2 * std::sin(w)));
    return sum / static_cast<double>(s.size() - 2);
}

TEST(ConstantLevels, EachTickIsTheSineOfTheEngineScaledToSdlLevels)
{
    struct Case {
        std::uint32_t magnitude, period;
    } cases[] = {{5000, 50000}, {10000, 14000}, {2500, 20000}, {7300, 33000}, {0, 50000}};
    for (const Case& c : cases) {
        ConstantLevels levels;
        StartNew(levels, Engine(c.magnitude, c.period));
        const std::vector<std::int16_t> got = Ticks(levels, 0, 500);
        for (std::size_t k = 0; k < got.size(); ++k) {
            const double phase = static_cast<double>(k) * ConstantLevels::kIntervalUs / c.period;
            // Magnitude runs on a 0..10000 scale mapped to SDL's ±32767, so 5000 gives an
            // amplitude of 16383.5. The sine is at phase 0 on tick 0.
            const double want = c.magnitude * 32767.0 / 10000 * std::sin(2 * std::numbers::pi * phase);
            ASSERT_NEAR(got[k], want, 1.0) << c.magnitude << " " << c.period << " at tick " << k;
        }
        // A zero-magnitude wave has no fundamental to measure, so only its levels are checked.
        if (c.magnitude > 0) {
            EXPECT_NEAR(Fundamental(got, kTicksPerSecond), 1e6 / c.period, 0.01 * 1e6 / c.period) << c.period;
        }
    }
}

TEST(ConstantLevels, PeriodAndMagnitudeChangesFollowWithoutARestart)
{
    ConstantLevels levels;
    const tvx::EffectHandle engine = StartNew(levels, Engine(5000, 50000));
    const std::vector<std::int16_t> idle = Ticks(levels, 0, 500);
    // Change alters period and magnitude on the running voice without a Stop and Start.
    levels.Voices().Change(engine, Engine(10000, 20000));
    const std::int16_t before = idle.back();
    const std::vector<std::int16_t> revving = Ticks(levels, 500, 1000);
    // The bound is the steepest step a full-scale sine with a 20000 µs period can take over 2000
    // µs, plus one for rounding. Restarting the wave at the change would break it near a peak.
    EXPECT_LE(std::abs(revving.front() - before), 32767 * 2 * std::numbers::pi * 2000 / 20000 + 1)
        << "the wave jumped at the change";
    EXPECT_NEAR(Fundamental(idle, kTicksPerSecond), 20.0, 0.2);
    EXPECT_NEAR(Fundamental(revving, kTicksPerSecond), 50.0, 0.5);
    // The magnitude glides over 10 ms, then stays at full scale.
    EXPECT_NEAR(Amplitude(idle, 50000), 16384, 2);
    // Skipping five ticks leaves only samples taken after the glide, at full scale.
    EXPECT_NEAR(Amplitude({revving.begin() + 5, revving.end()}, 20000), 32767, 2);
}

TEST(ConstantLevels, LateTicksKeepToTheClock)
{
    ConstantLevels steady, late;
    StartNew(steady, Engine(8000, 30000));
    StartNew(late, Engine(8000, 30000));
    const std::vector<std::int16_t> every = Ticks(steady, 0, 100);
    // After skipped ticks, the level is still the one the clock places at that tick, not the next
    // one in sequence.
    for (std::uint64_t tick : {0, 1, 7, 8, 40, 99})
        EXPECT_EQ(late.LevelAt(tick), every[tick]) << tick;
    EXPECT_EQ(late.LevelAt(99), every[99]) << "a tick already sent repeats its level";
}

TEST(ConstantLevels, ZeroOnceStoppedAndFromTheStartAgain)
{
    ConstantLevels levels;
    const tvx::EffectHandle engine = StartNew(levels, Engine(10000, 20000));
    Ticks(levels, 0, 13);
    EXPECT_NE(levels.LevelAt(13), 0);
    levels.Voices().Stop(engine);
    // After Stop, every tick from 14 to 39 (26 ticks) is 0.
    EXPECT_EQ(Ticks(levels, 14, 40), std::vector<std::int16_t>(26, 0));
    EXPECT_FALSE(levels.Voices().Sounding());

    levels.Restart();
    levels.Voices().Start(engine, tvx::kUntilStopped);
    EXPECT_EQ(levels.LevelAt(0), 0) << "a start begins at the wave's centre";
    // Tick 1 is one interval into a magnitude-10000 sine, passed through ForceLevel's scaling.
    EXPECT_EQ(levels.LevelAt(1), ForceLevel(10000 * std::sin(2 * std::numbers::pi * ConstantLevels::kIntervalUs / 20000.0)));
}

TEST(ConstantLevels, BeyondFullScaleIsClipped)
{
    EXPECT_EQ(ForceLevel(10000), 32767);
    EXPECT_EQ(ForceLevel(-10000), -32767);
    // Values past ±10000 stay at the limits instead of growing further.
    EXPECT_EQ(ForceLevel(15000), 32767);
    EXPECT_EQ(ForceLevel(-15000), -32767);
    EXPECT_EQ(ForceLevel(5000), 16384);  // 16383.5, rounded as the periodic path rounds
    EXPECT_EQ(ForceLevel(-5000), -16384);
}

}  // namespace
