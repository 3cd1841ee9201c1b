// The engine model's arithmetic against the worked tables.

#include "engine/EngineModel.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Kind 2 has its own pair of curves, and every other kind, including 0 and negative ones, shares
// the second pair. The falling columns agree with 50000 − 470·V for kind 2 and 200000000 / (V² +
// 4000) for the rest; for example, V = 50 gives 26500 and 30769.
TEST(PeriodCurves, WorkedTable)
{
    // Periods are in microseconds: FrequencyText divides them by 1000 to get the milliseconds it
    // shows.
    struct Row {
        int v;
        DWORD kind2Falling, kind2Rising, otherFalling, otherRising;
    } rows[] = {
        {0, 50000, 50000, 50000, 50000},  {1, 49530, 45300, 49987, 40000},  {4, 48120, 40600, 49800, 33333},
        {15, 42950, 31700, 47337, 25403}, {25, 38250, 26500, 43243, 22222}, {30, 35900, 24200, 40816, 21103},
        {50, 26500, 16700, 30769, 18065}, {60, 21800, 13500, 26315, 17027}, {75, 14750, 9200, 20779, 15797},
        {90, 7700, 5400, 16528, 14829},   {99, 3470, 3200, 14491, 14337},   {100, 3000, 3000, 14285, 14285},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("V = " + std::to_string(r.v));
        EXPECT_EQ(engine::FallingPeriod(2, r.v), r.kind2Falling);
        EXPECT_EQ(engine::RisingPeriod(2, r.v), r.kind2Rising);
        // Every kind but 2 must give exactly the same values, so one column serves all five.
        for (int kind : {3, 0, 1, 4, -1}) {
            EXPECT_EQ(engine::FallingPeriod(kind, r.v), r.otherFalling);
            EXPECT_EQ(engine::RisingPeriod(kind, r.v), r.otherRising);
        }
    }
}

// Over 1..100 each curve falls strictly, and rising stays below falling. At 100 the two meet (3000
// for kind 2, 14285 for kind 3), so that case is left out.
TEST(PeriodCurves, FallStrictlyAndRiseFasterThanTheyFall)
{
    for (int kind : {2, 3}) {
        for (int v = 1; v <= 100; ++v) {
            EXPECT_LT(engine::FallingPeriod(kind, v), engine::FallingPeriod(kind, v - 1)) << kind << " " << v;
            EXPECT_LT(engine::RisingPeriod(kind, v), engine::RisingPeriod(kind, v - 1)) << kind << " " << v;
            if (v < 100) {
                EXPECT_LT(engine::RisingPeriod(kind, v), engine::FallingPeriod(kind, v)) << kind << " " << v;
            }
        }
    }
}

TEST(PeriodCurves, ThrottlesOffTheScaleGiveTheEndPeriods)
{
    // Without the clamp: negative square roots, a kind-2 period of 0 at 113 and wrapped periods above.
    for (int kind : {2, 3}) {
        for (int v : {-1, -40, INT_MIN, 101, 113, 150, INT_MAX}) {
            // A throttle below 0 gives the idle end, 50000. A throttle above 100 gives the value
            // at 100. INT_MIN and INT_MAX check that squaring does not overflow before the clamp.
            DWORD end = v < 0 ? 50000 : engine::FallingPeriod(kind, 100);
            EXPECT_EQ(engine::FallingPeriod(kind, v), end) << kind << " " << v;
            EXPECT_EQ(engine::RisingPeriod(kind, v), end) << kind << " " << v;
        }
    }
}

// A rise of one is ignored, a rise is capped at 15 a step and a fall at 5. A throttle off the
// scale is read as 0 or 100. For example, throttle 150 at level 100 moves nothing and sends no
// period.
TEST(RevStep, LimitsAndThreshold)
{
    // A period of nullopt means the step leaves the level unchanged and no period is sent.
    struct Case {
        int throttle, level;
        int newLevel;
        bool limited;
        std::optional<DWORD> period;
    } cases[] = {
        {50, 50, 50, false, std::nullopt},                          // steady
        {51, 50, 50, false, std::nullopt},                          // a rise of one is ignored
        {49, 50, 49, false, engine::FallingPeriod(3, 49)},          // a fall of one is followed
        {52, 50, 52, false, engine::RisingPeriod(3, 52)},
        {65, 50, 65, false, engine::RisingPeriod(3, 65)},           // a rise of 15 in one step
        {66, 50, 65, true, engine::RisingPeriod(3, 65)},
        {45, 50, 45, false, engine::FallingPeriod(3, 45)},          // a fall of 5 in one step
        {44, 50, 45, true, engine::FallingPeriod(3, 45)},
        {40, 0, 15, true, engine::RisingPeriod(3, 15)},
        {150, 100, 100, false, std::nullopt},                       // off the scale: read as 100
        {-30, 3, 0, false, engine::FallingPeriod(3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.throttle) + " from " + std::to_string(c.level));
        engine::RevStep step = engine::StepRevs(3, c.throttle, c.level);
        EXPECT_EQ(step.level, c.newLevel);
        EXPECT_EQ(step.limited, c.limited);
        // A limited step hands back its new level as the throttle, which the tick stores in place
        // of the sample.
        if (c.limited) {
            EXPECT_EQ(step.throttle, c.newLevel);
        }
        EXPECT_EQ(step.period, c.period);
    }
}

TEST(GaugeTarget, FollowsTheThrottle)
{
    // The worked values are (t + 15) · 28 / 23 with t clamped to 0..100: 0 gives 420 / 23 = 18, 8
    // gives 28, 50 gives 79 and 100 gives 140.
    std::pair<int, int> cases[] = {{0, 18}, {8, 28}, {50, 79}, {100, 140}, {-5, 18}, {150, 140}, {INT_MIN, 18}, {INT_MAX, 140}};
    for (auto [throttle, target] : cases)
        EXPECT_EQ(engine::GaugeTarget(throttle), target) << throttle;
    for (int t = 0; t <= 100; ++t)
        EXPECT_EQ(engine::GaugeTarget(t), (t + 15) * 28 / 23) << t;
}

TEST(FrequencyText, Table)
{
    // Both figures are integer divisions: milliseconds = period / 1000, and Freq = 1000000 /
    // period. A period of 0 shows Freq = 0 instead of dividing by zero.
    std::pair<DWORD, const char*> cases[] = {{50000, "Period = 50, Freq = 20"},
                                             {26500, "Period = 26, Freq = 37"},
                                             {14285, "Period = 14, Freq = 70"},
                                             {3000, "Period = 3, Freq = 333"},
                                             {0, "Period = 0, Freq = 0"},
                                             {1, "Period = 0, Freq = 1000000"},
                                             {0xFFFFFFFF, "Period = 4294967, Freq = 0"}};
    for (auto [period, text] : cases)
        EXPECT_EQ(engine::FrequencyText(period), text);
}

}  // namespace
