// The sound of effects, rendered without a sound device.

#include "tvx/synth/Synth.h"

#include "Fundamental.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using tvx::Synth;
using tvx::Waveform;

constexpr int kRate = 48000;
// A level of 10000 maps to kFullLevelAmplitude sample units.
constexpr double kScale = tvx::kFullLevelAmplitude / 10000;  // sample units per level

tvx::PeriodicParams Periodic(Waveform waveform, std::uint32_t magnitude, std::uint32_t period)
{
    tvx::PeriodicParams p;
    p.waveform = waveform;
    p.magnitude = magnitude;
    p.period = period;
    return p;
}

// In 480-frame calls, as the sound device asks for them.
std::vector<std::int16_t> Render(Synth& synth, int frames)
{
    // The last call takes what is left: 1000 frames are rendered as 480, 480 and 40.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    for (int done = 0; done < frames; done += 480)
        synth.Render(out.data() + done, std::min(480, frames - done));
    return out;
}

void Append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The largest absolute difference between neighbouring samples. It is 0 only for a flat signal,
// which is how the tests check for silence, and it bounds jumps when checking that the wave stays
// continuous.
int MaxStep(const std::vector<std::int16_t>& s)
{
    int step = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

tvx::EffectHandle StartNew(Synth& synth, const tvx::EffectParams& params, std::uint32_t iterations = tvx::kUntilStopped)
{
    std::string error;
    auto handle = synth.Create(params, error);
    EXPECT_TRUE(handle) << error;
    synth.Start(*handle, iterations);
    return *handle;
}

TEST(SynthTest, FundamentalFollowsThePeriod)
{
    struct Case {
        Waveform waveform;
        std::uint32_t period;
        double hz;
    };
    // Periods are in µs, so the frequency is 1e6 / period, checked to within 1%.
    for (const Case& c : {Case{Waveform::Sine, 50000, 20.0}, Case{Waveform::Sine, 3000, 1e6 / 3000},
                          Case{Waveform::Square, 3000, 1e6 / 3000}, Case{Waveform::Triangle, 7000, 1e6 / 7000},
                          Case{Waveform::SawtoothUp, 1100, 1e6 / 1100}}) {
        SCOPED_TRACE(std::string(tvx::WaveformName(c.waveform)) + " " + std::to_string(c.period));
        Synth synth;
        StartNew(synth, Periodic(c.waveform, 5000, c.period));
        EXPECT_NEAR(Fundamental(Render(synth, 2 * kRate), kRate), c.hz, c.hz * 0.01);
    }
}

TEST(SynthTest, ChangesWhilePlayingKeepTheWaveContinuous)
{
    struct Case {
        const char* what;
        tvx::PeriodicParams before, after;
    };
    // Returns a copy of p with the given change applied.
    auto changed = [](tvx::PeriodicParams p, auto change) {
        change(p);
        return p;
    };
    // 1000 samples into a 20 Hz sine the wave is at +half: restarting the phase would jump.
    const auto base = Periodic(Waveform::Sine, 5000, 50000);
    const Case cases[] = {
        {"period", base, changed(base, [](auto& p) { p.period = 3000; })},
        {"magnitude", base, changed(base, [](auto& p) { p.magnitude = 10000; })},
        {"magnitude to 0", base, changed(base, [](auto& p) { p.magnitude = 0; })},
        {"offset", base, changed(base, [](auto& p) { p.offset = -8000; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Synth synth;
        const auto handle = StartNew(synth, c.before);
        auto sound = Render(synth, 1000);
        synth.Change(handle, c.after);
        Append(sound, Render(synth, 2000));

        // A sine's steepest step per sample is 2π·A/P. This uses the larger magnitude and the
        // shorter period, in samples; 3000 µs is 144 samples.
        const double magnitude = std::max(c.before.magnitude, c.after.magnitude) * kScale;
        const double periodSamples = std::min(c.before.period, c.after.period) * kRate / 1e6;
        const double slope = 2 * std::numbers::pi * magnitude / periodSamples;
        // The magnitude and the offset can each move by up to 10000 levels, spread over
        // kGlideSamples; they are allowed to glide together.
        const double glide = 2 * kScale * 10000 / Synth::kGlideSamples;  // magnitude and offset at once
        EXPECT_LE(MaxStep(sound), slope + glide + 1);
    }
}

TEST(SynthTest, PeriodChangeTakesEffectWithoutRestart)
{
    Synth synth;
    const auto handle = StartNew(synth, Periodic(Waveform::Sine, 5000, 50000));
    const auto before = Render(synth, 1000);
    synth.Change(handle, Periodic(Waveform::Sine, 5000, 3000));
    const auto after = Render(synth, kRate);

    EXPECT_GT(before.back(), 5000);  // a restart would go back to 0
    EXPECT_GT(after.front(), 5000);
    // The tolerance of 3.33 Hz is 1% of 333 Hz.
    EXPECT_NEAR(Fundamental(after, kRate), 1e6 / 3000, 3.33);
}

TEST(SynthTest, MagnitudeScalesTheAmplitudeLinearly)
{
    for (std::uint32_t magnitude : {0u, 1u, 2500u, 5000u, 10000u}) {
        SCOPED_TRACE(magnitude);
        Synth synth;
        StartNew(synth, Periodic(Waveform::Sine, magnitude, 50000));
        const auto sound = Render(synth, 2400);  // one period; the crest is sample 600
        const auto [lo, hi] = std::minmax_element(sound.begin(), sound.end());
        EXPECT_NEAR(*hi, magnitude * kScale, 1);
        EXPECT_NEAR(*lo, -(magnitude * kScale), 1);
        // At magnitude 0 every sample is the same, not just small.
        if (magnitude == 0) {
            EXPECT_EQ(MaxStep(sound), 0);
        }
    }
}

TEST(SynthTest, WaveformShapes)
{
    // A period of 48 samples; samples 0, 6, 12, 18, 30, 36, 42 are phases 0, ⅛, ¼, ⅜, ⅝, ¾, ⅞.
    const int at[] = {0, 6, 12, 18, 30, 36, 42};
    constexpr double r = std::numbers::sqrt2 / 2;
    struct Case {
        Waveform waveform;
        std::uint32_t phase;
        std::int32_t offset;
        double wave[7];
    };
    const Case cases[] = {
        {Waveform::Sine, 0, 0, {0, r, 1, r, -r, -1, -r}},
        {Waveform::Square, 0, 0, {1, 1, 1, 1, -1, -1, -1}},
        {Waveform::Triangle, 0, 0, {0, .5, 1, .5, -.5, -1, -.5}},
        {Waveform::SawtoothUp, 0, 0, {0, .25, .5, .75, -.75, -.5, -.25}},
        {Waveform::SawtoothDown, 0, 0, {0, -.25, -.5, -.75, .75, .5, .25}},
        {Waveform::Sine, 9000, 0, {1, r, 0, -r, -r, 0, r}},  // 90° ahead
        {Waveform::Triangle, 0, 4000, {0, .5, 1, .5, -.5, -1, -.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tvx::WaveformName(c.waveform)) + " phase " + std::to_string(c.phase) + " offset " +
                     std::to_string(c.offset));
        auto params = Periodic(c.waveform, 5000, 1000);
        params.phase = c.phase;
        params.offset = c.offset;
        Synth synth;
        StartNew(synth, params);
        // Another period, 48 samples, is rendered after the first 480, which is where the offset
        // is checked.
        const auto sound = Render(synth, 480 + 48);
        for (int i = 0; i < 7; ++i) {
            const double expected = c.wave[i] * 5000 * kScale;
            if (c.offset == 0) {
                EXPECT_NEAR(sound[static_cast<std::size_t>(at[i])], expected, 1) << "at sample " << at[i];
            }
            // After the offset has glided in.
            EXPECT_NEAR(sound[static_cast<std::size_t>(480 + at[i])], expected + c.offset * kScale, 1)
                << "at sample " << 480 + at[i];
        }
    }
}

TEST(SynthTest, LifeOfAnEffect)
{
    Synth synth;
    std::string error;
    const auto handle = *synth.Create(Periodic(Waveform::Sine, 5000, 3000), error);
    EXPECT_FALSE(synth.IsPlaying(handle));
    EXPECT_FALSE(synth.Sounding());
    EXPECT_EQ(MaxStep(Render(synth, 960)), 0) << "uploaded, not played";

    synth.Start(handle, tvx::kUntilStopped);
    EXPECT_TRUE(synth.IsPlaying(handle));
    EXPECT_TRUE(synth.Sounding());
    const auto first = Render(synth, 1000);
    EXPECT_GT(MaxStep(first), 0);

    synth.Start(handle, tvx::kUntilStopped);  // from the start again
    // A second Start replays from the beginning, sample for sample.
    EXPECT_EQ(Render(synth, 1000), first);

    synth.Stop(handle);
    EXPECT_FALSE(synth.IsPlaying(handle));
    EXPECT_FALSE(synth.Sounding());
    EXPECT_EQ(MaxStep(Render(synth, 960)), 0);
    synth.Stop(handle);  // harmless

    synth.Start(handle, tvx::kUntilStopped);
    EXPECT_EQ(Render(synth, 1000), first);
    // Destroying a playing effect silences it at once.
    synth.Destroy(handle);
    EXPECT_FALSE(synth.Sounding());
    EXPECT_EQ(MaxStep(Render(synth, 960)), 0);
}

TEST(SynthTest, EffectsMixAndClip)
{
    Synth synth;
    // Two full-level squares add up to twice full scale and are clipped to the ends of the 16-bit
    // range; sample 30 lies in the negative half.
    StartNew(synth, Periodic(Waveform::Square, 10000, 1000));
    StartNew(synth, Periodic(Waveform::Square, 10000, 1000));
    const auto sound = Render(synth, 48);
    EXPECT_EQ(sound[0], 32767);
    EXPECT_EQ(sound[30], -32768);

    Synth quieter;
    StartNew(quieter, Periodic(Waveform::Square, 3000, 1000));
    StartNew(quieter, Periodic(Waveform::Square, 2000, 1000));
    // 3000 + 2000 add up to 5000 without reaching the clip.
    EXPECT_NEAR(Render(quieter, 1)[0], 5000 * kScale, 1);
}

TEST(SynthTest, ConstantEffectsPlaySilently)
{
    Synth synth;
    tvx::ConstantParams push;
    push.magnitude = -8000;
    // 10000 µs is 480 samples. The effect still plays after 480 rendered samples and ends only
    // with the 481st.
    push.duration = 10000;
    const auto handle = StartNew(synth, push, 1);
    EXPECT_TRUE(synth.IsPlaying(handle));
    EXPECT_FALSE(synth.Sounding());
    EXPECT_EQ(MaxStep(Render(synth, 479)), 0);
    EXPECT_EQ(Render(synth, 1)[0], 0);
    EXPECT_TRUE(synth.IsPlaying(handle));
    Render(synth, 1);
    EXPECT_FALSE(synth.IsPlaying(handle)) << "ends after its duration all the same";
}

TEST(SynthTest, CapacityAndReuse)
{
    Synth synth;
    std::string error;
    std::vector<tvx::EffectHandle> handles;
    for (int i = 0; i < Synth::kMaxEffects; ++i)
        handles.push_back(*synth.Create(Periodic(Waveform::Sine, 100, 1000), error));
    EXPECT_FALSE(synth.Create(Periodic(Waveform::Sine, 100, 1000), error));
    // The error names the limit of 16 effects.
    EXPECT_NE(error.find("16"), std::string::npos) << error;

    synth.Start(handles[3], tvx::kUntilStopped);
    Render(synth, 100);
    synth.Destroy(handles[3]);
    const auto reused = synth.Create(Periodic(Waveform::Sine, 5000, 3000), error);
    ASSERT_TRUE(reused);
    // The slot freed by Destroy is filled, but the new effect gets a handle that was never given
    // out before.
    EXPECT_EQ(std::count(handles.begin(), handles.end(), *reused), 0) << "handles are not reused";
    EXPECT_FALSE(synth.IsPlaying(*reused));
    synth.Start(*reused, tvx::kUntilStopped);
    // A fresh sine starts at 0 and rises from there, not at the phase the destroyed effect had
    // reached.
    EXPECT_EQ(Render(synth, 1)[0], 0) << "a new effect starts from its own beginning";
    EXPECT_GT(Render(synth, 1)[0], 0);
}

TEST(SynthTest, FiniteDurationTimesIterationsEnds)
{
    struct Case {
        std::uint32_t duration;  // µs
        std::uint32_t iterations;
        std::size_t samples;  // of sound before it ends; 0: never ends
    };
    // Samples of sound are duration × 48000 / 1e6 × iterations, rounded up: 10000 µs gives 480,
    // three iterations give 1440. Zero iterations end at once. kInfinite and kUntilStopped never
    // end within the 4800 samples.
    const Case cases[] = {
        {10000, 1, 480},          {10000, 3, 1440},        {1001, 1, 49},  // 48.048 samples, rounded up
        {10000, 0, 0},            {tvx::kInfinite, 2, 0}, {10000, tvx::kUntilStopped, 0},
        {4000000000u, 4000000, 0},  // µs × iterations overflows 32 bits but not 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " x " + std::to_string(c.iterations));
        auto params = Periodic(Waveform::Square, 5000, 1000);  // no sample of a square is 0
        params.duration = c.duration;
        Synth synth;
        const auto handle = StartNew(synth, params, c.iterations);
        const auto sound = Render(synth, 4800);
        // Zero iterations end too, with no sound at all, so c.samples of 0 there does not mean
        // that it never ends.
        const bool ends = c.samples > 0 || c.iterations == 0;
        // A square is never 0, so the first 0 marks the end, or the end of the buffer when the
        // sound never stops.
        const auto silent = std::find(sound.begin(), sound.end(), 0);
        EXPECT_EQ(silent - sound.begin(), ends ? static_cast<std::ptrdiff_t>(c.samples) : 4800);
        if (ends) {
            EXPECT_TRUE(std::all_of(silent, sound.end(), [](std::int16_t s) { return s == 0; }));
        }
        EXPECT_EQ(synth.IsPlaying(handle), !ends);
        EXPECT_EQ(synth.Sounding(), !ends);
    }
}

TEST(SynthTest, EnvelopeShapesEachIteration)
{
    // 1920 samples an iteration: rise from 2000 over the first 480, fall to 0 over the last 480.
    auto params = Periodic(Waveform::Square, 10000, 1000);
    params.duration = 40000;
    params.envelope = tvx::Envelope{2000, 10000, 0, 10000};
    Synth synth;
    StartNew(synth, params, 2);
    const auto sound = Render(synth, 4000);

    struct Point {
        std::size_t sample;
        double level;
    };
    // 10000 µs is 480 samples and 40000 µs is 1920. The rise goes from 2000 to 10000, so sample
    // 240 is at 6000 and sample 479 at 2000 + 8000 × 479/480 ≈ 9983.3. The fall from sample 1440
    // is at 5000 halfway and at 10000/480 ≈ 20.8 by sample 1919. The second iteration starts again
    // at 2000.
    for (const Point& p : {Point{0, 2000}, Point{240, 6000}, Point{479, 9983.3}, Point{480, 10000},
                           Point{1000, 10000}, Point{1440, 10000}, Point{1680, 5000}, Point{1919, 20.8},
                           Point{1920, 2000}, Point{2160, 6000}, Point{3600, 5000}, Point{3840, 0}}) {
        EXPECT_NEAR(std::abs(sound[p.sample]), p.level * kScale, 2) << "at sample " << p.sample;
    }
}

TEST(SynthTest, EnvelopeWithoutEndOnlyAttacks)
{
    auto params = Periodic(Waveform::Square, 8000, 1000);
    // Without a duration there is no end to fall towards, so only the attack applies. It rises
    // from 0 to 8000 over 20000 µs, which is 960 samples, and reaches 4000 at sample 480.
    params.envelope = tvx::Envelope{0, 20000, 0, 10000};
    Synth synth;
    StartNew(synth, params);
    const auto sound = Render(synth, 48000);
    EXPECT_EQ(sound[0], 0);
    EXPECT_NEAR(sound[480], 4000 * kScale, 2);
    EXPECT_NEAR(std::abs(sound[47999]), 8000 * kScale, 1);
}

}  // namespace
