// The effects a joystick device keeps: when a play ends, and the rumble what plays adds up to.

#include "tvx/synth/JoystickEffects.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// A periodic effect with a 20000 µs period and the given magnitude and duration in µs; kInfinite
// as the duration gives it no end.
PeriodicParams Buzz(std::uint32_t magnitude, std::uint32_t durationUs)
{
    PeriodicParams p;
    p.magnitude = magnitude;
    p.period = 20000;
    p.duration = durationUs;
    return p;
}

// Starts the effect at nowMs for `times` iterations and sets its playing flag as well, so it
// counts in RumbleAt; one caller clears the flag afterwards to stand for an effect that was
// stopped.
EffectHandle Play(JoystickEffects<JoystickEffect>& effects, const EffectParams& params, std::uint32_t times,
                  std::uint64_t nowMs)
{
    JoystickEffect effect;
    effect.params = params;
    const EffectHandle handle = effects.Add(effect);
    effects.At(handle).Start(times, nowMs);
    effects.At(handle).playing = true;
    return handle;
}

TEST(JoystickEffects, AFinitePlayStopsAtItsEndAndTheRumbleEndsWithTheFirst)
{
    JoystickEffects<JoystickEffect> effects;
    const PeriodicParams shortBuzz = Buzz(3000, 100000);  // 100 ms
    const PeriodicParams longBuzz = Buzz(4000, 150000);
    const PeriodicParams endless = Buzz(2000, kInfinite);
    const EffectHandle threeShort = Play(effects, shortBuzz, 3, 1000);  // ends at 1300
    Play(effects, longBuzz, 1, 1000);                                   // ends at 1150
    Play(effects, endless, kUntilStopped, 1000);
    Play(effects, ConstantParams{}, kUntilStopped, 1000);               // no motor plays it
    // Its magnitude of 9000 appears in none of the expected levels once its playing flag is
    // cleared, which shows that RumbleAt leaves out effects that are not playing.
    const EffectHandle stopped = Play(effects, Buzz(9000, kInfinite), kUntilStopped, 1000);
    effects.At(stopped).playing = false;

    // At nowMs, the rumble expected and the earliest end among finite plays still running. At 1150
    // the long buzz (1000 + 150) is over, so only the short one and the endless one remain and the
    // next end is 1300. At 1300 the short buzz's third 100 ms is over too, so only the endless one
    // is left and no end is due.
    struct Case {
        std::uint64_t nowMs;
        RumbleLevels levels;
        std::optional<std::uint64_t> endMs;
    } cases[] = {
        {1000, Combine(Combine(RumbleFor(shortBuzz), RumbleFor(longBuzz)), RumbleFor(endless)), 1150},
        {1149, Combine(Combine(RumbleFor(shortBuzz), RumbleFor(longBuzz)), RumbleFor(endless)), 1150},
        {1150, Combine(RumbleFor(shortBuzz), RumbleFor(endless)), 1300},
        {1300, RumbleFor(endless), std::nullopt},
    };
    for (const Case& c : cases) {
        const RumbleDue due = effects.RumbleAt(c.nowMs);
        EXPECT_EQ(due.levels, c.levels) << "at " << c.nowMs;
        EXPECT_EQ(due.endMs, c.endMs) << "at " << c.nowMs;
    }
    // RumbleAt at 1300 is what cleared the short buzz's flag; the endless buzz and the constant
    // effect keep AnyPlaying true.
    EXPECT_FALSE(effects.At(threeShort).playing) << "a finite play that ended has stopped";
    EXPECT_TRUE(effects.AnyPlaying());
}

}  // namespace
}  // namespace tvx
