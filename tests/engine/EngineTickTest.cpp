// The engine tick in a stand-in dialog that supplies its surroundings, driving the real class
// library on a simulated device. The trace shows every parameter the tick changed, so a line
// "change ... magnitude=5000" and nothing else proves that every other argument said "unchanged".

#include "engine/EngineTick.h"
#include "support/LibraryFixture.h"
#include "tvx/CTavDevice.h"
#include "tvx/CTavProject.h"

#include <gmock/gmock.h>

#include <deque>
#include <optional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Stands in for the slider control. Only TBM_GETPOS with both parameters zero may be sent to it,
// and it answers with position.
struct FakeSlider {
    // It starts where m_nSliderPos starts, so an untouched slider sends no magnitude change.
    int position = engine::kInitialSliderPos;
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        EXPECT_EQ(message, TBM_GETPOS);
        EXPECT_EQ(wParam, 0u);
        EXPECT_EQ(lParam, 0);
        return position;
    }
};

// The members the tick works on, as the main dialog holds them.
class EngineDlg : public EngineTick<EngineDlg> {
public:
    static constexpr int kFrequencyId = 78;  // not the main dialog's: the tick takes it from here
    // The id that steps the revs. The tests show that OnTimer with any other id runs only the
    // gauge step.
    static constexpr UINT kRevTimer = 1;
    int m_nDeviceKind = engine::kNoDeviceKind;
    FakeSlider* m_pSlider = &slider;
    int m_nSliderPos = engine::kInitialSliderPos;
    DWORD m_dwMagnitude = engine::kInitialMagnitude;
    DWORD m_dwPeriod = engine::kIdlePeriod;
    int m_nEngineLevel = 0;
    int m_nThrottle = 0;
    // While this is null the tick still moves its state but sends nothing to the device.
    CTavCompoundEffect* m_pEffect = nullptr;

    // What the next samples give; nullopt is a failed sample. The last one repeats.
    std::deque<std::optional<int>> samples{std::nullopt};
    // m_pSlider points here, so the tests move the slider through slider.position.
    FakeSlider slider;
    std::vector<int> gaugeTargets;
    std::string frequencyLine;
    // Counts calls to Default; each timer tick that is not a rev tick makes one.
    int defaults = 0;

    // Takes the front sample but never removes the last one, so it repeats. A failed sample
    // (nullopt) leaves m_nThrottle as it was, which keeps a value stored back by a limited step.
    void SampleThrottle()
    {
        std::optional<int> sample = samples.front();
        if (samples.size() > 1)
            samples.pop_front();
        if (sample)
            m_nThrottle = *sample;
    }
    void UpdateGauge(int target) { gaugeTargets.push_back(target); }
    void SetDlgItemText(int id, const char* text)
    {
        EXPECT_EQ(id, kFrequencyId);
        frequencyLine = text;
    }
    void Default() { ++defaults; }
};

class EngineTickTest : public LibraryFixture {
protected:
    // A running "Engine" effect from the shipped project, as Ignition leaves it.
    void StartEngine(int kind)
    {
        // The kind is set on the simulation before the device is created from it.
        m_sim->kind = kind;
        m_device.reset(CTavDevice::CreateDevice(nullptr, nullptr));
        m_project = std::make_unique<CTavProject>();
        ASSERT_TRUE(m_project->OpenFile(ZORBO_SOURCE_DIR "/zorbo.tvp", m_device.get()));
        // The dialog's kind must match the device's, because the period curves depend on it.
        dlg.m_nDeviceKind = kind;
        dlg.m_pEffect = m_project->CreateEffect("Engine", nullptr, 0);
        ASSERT_NE(dlg.m_pEffect, nullptr);
        ASSERT_TRUE(dlg.m_pEffect->Start(TAV_UNTIL_STOPPED, 0));
    }

    // The project is released before the device it was opened with.
    void TearDown() override
    {
        m_project.reset();
        m_device.reset();
    }

    // The changes the tick sent, without their time stamps.
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> changes;
        for (const std::string& line : TraceLines()) {
            auto at = line.find(" change ");
            if (at != std::string::npos)
                changes.push_back(line.substr(at + 1));
        }
        return changes;
    }

    // Parameters of effect 1 in the simulation. at and get throw if it is missing or not periodic,
    // which fails the test.
    const tvx::PeriodicParams& Playing() const { return std::get<tvx::PeriodicParams>(m_sim->effects.at(1).params); }

    EngineDlg dlg;
    std::unique_ptr<CTavDevice> m_device;
    std::unique_ptr<CTavProject> m_project;
};

// The trace shows the period in whole milliseconds, so the expected microseconds are divided by
// 1000.
std::string PeriodChange(DWORD ms)
{
    return "change effect=\"Engine\" period=" + std::to_string(ms);
}

// levels and periods are the expected values after each rev tick, starting from fromLevel with the
// throttle held at one value.
struct RevRun {
    const char* name;
    int kind;
    int fromLevel, throttle;
    std::vector<int> levels;
    std::vector<DWORD> periods;
};

// Lets gtest print the run's name instead of its bytes.
void PrintTo(const RevRun& run, std::ostream* os)
{
    *os << run.name;
}

class RevRunTest : public EngineTickTest, public ::testing::WithParamInterface<RevRun> {};

// Each rev tick must send exactly one period change, and the device ends on the truncated
// milliseconds. For example, 14285 µs is sent as 14 and plays as 14000.
TEST_P(RevRunTest, TimerOneMovesTheLevelWithinItsLimits)
{
    const RevRun& run = GetParam();
    StartEngine(run.kind);
    dlg.m_nEngineLevel = run.fromLevel;
    dlg.samples = {run.throttle};

    std::vector<int> levels;
    std::vector<DWORD> periods;
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < run.levels.size(); ++i) {
        dlg.OnTimer(1);
        levels.push_back(dlg.m_nEngineLevel);
        periods.push_back(dlg.m_dwPeriod);
        sent.push_back(PeriodChange(dlg.m_dwPeriod / 1000));
    }
    EXPECT_EQ(levels, run.levels);
    EXPECT_EQ(periods, run.periods);
    EXPECT_THAT(Changes(), ElementsAreArray(sent));
    EXPECT_EQ(Playing().period, run.periods.back() / 1000 * 1000);

    dlg.OnTimer(1);  // the level has arrived: nothing more is sent
    EXPECT_EQ(Changes().size(), run.levels.size());
    EXPECT_EQ(dlg.m_nEngineLevel, run.levels.back());
}

// Twenty levels, 95 down to 0: a fall of 5 a tick from 100.
std::vector<int> FallingLevels()
{
    std::vector<int> levels;
    for (int level = 95; level >= 0; level -= 5)
        levels.push_back(level);
    return levels;
}

// For level 95, kind 3 gives 200000000 / 13025 = 15355, and kind 2 gives 50000 − 44650 = 5350.
std::vector<DWORD> FallingPeriods(int kind)
{
    std::vector<DWORD> periods;
    for (int level : FallingLevels())
        periods.push_back(kind == 2 ? static_cast<DWORD>(50000 - 470 * level)
                                    : static_cast<DWORD>(200000000 / (level * level + 4000)));
    return periods;
}

// Rising runs go up 15 a tick, 0, 15 … 90, and the last step is only 10 to reach 100: seven ticks.
INSTANTIATE_TEST_SUITE_P(
    Runs, RevRunTest,
    ::testing::Values(
        RevRun{"RisingKind3", 3, 0, 100, {15, 30, 45, 60, 75, 90, 100}, {25403, 21103, 18677, 17027, 15797, 14829, 14285}},
        RevRun{"RisingKind2", 2, 0, 100, {15, 30, 45, 60, 75, 90, 100}, {31700, 24200, 18400, 13500, 9200, 5400, 3000}},
        RevRun{"FallingKind3", 3, 100, 0, FallingLevels(), FallingPeriods(3)},
        RevRun{"FallingKind2", 2, 100, 0, FallingLevels(), FallingPeriods(2)}),
    [](const ::testing::TestParamInfo<RevRun>& info) { return std::string(info.param.name); });

// The two 14s are both sent: the microsecond period changed from 14829 to 14285 even though the
// milliseconds did not. The eighth tick sends nothing.
TEST_F(EngineTickTest, SevenRisingTicksSendTheseMilliseconds)
{
    StartEngine(3);
    dlg.samples = {100};
    for (int i = 0; i < 8; ++i)
        dlg.OnTimer(1);
    EXPECT_THAT(Changes(), ElementsAre(PeriodChange(25), PeriodChange(21), PeriodChange(18), PeriodChange(17),
                                       PeriodChange(15), PeriodChange(14), PeriodChange(14)));
    // Pins the helper's formulas to worked numbers, so the parameterised runs cannot drift along
    // with them.
    auto periods = FallingPeriods(3);
    EXPECT_EQ(periods.front(), 15355u);
    EXPECT_EQ(periods[1], 16528u);
    EXPECT_EQ(periods[18], 49689u);
    EXPECT_EQ(FallingPeriods(2).front(), 5350u);
    EXPECT_EQ(FallingPeriods(2)[18], 47650u);
}

// An ignored rise leaves even an arbitrary stored period (12345) alone and sends nothing. A fall
// of one recomputes the period from the falling curve.
TEST_F(EngineTickTest, ARiseOfOneIsIgnoredAndAFallOfOneFollowed)
{
    StartEngine(3);
    dlg.m_nEngineLevel = 40;
    dlg.m_dwPeriod = 12345;
    dlg.samples = {41};
    dlg.OnTimer(1);
    EXPECT_EQ(dlg.m_nEngineLevel, 40);
    EXPECT_EQ(dlg.m_dwPeriod, 12345u);
    EXPECT_THAT(Changes(), IsEmpty());

    dlg.samples = {39};
    dlg.OnTimer(1);
    EXPECT_EQ(dlg.m_nEngineLevel, 39);
    EXPECT_EQ(dlg.m_dwPeriod, engine::FallingPeriod(3, 39));
    EXPECT_THAT(Changes(), ElementsAre(PeriodChange(engine::FallingPeriod(3, 39) / 1000)));
}

// From 0, a throttle of 40 is limited to a level of 15, and 15 is stored as the throttle. Timer 2
// samples again and gets 40, whose gauge target is 55 · 28 / 23 = 66.
TEST_F(EngineTickTest, TheLimitedValueIsStoredBackUntilTheNextSample)
{
    StartEngine(3);
    dlg.samples = {40, 40};
    dlg.OnTimer(1);
    EXPECT_EQ(dlg.m_nThrottle, 15);
    EXPECT_EQ(dlg.m_nEngineLevel, 15);
    EXPECT_EQ(dlg.m_dwPeriod, 25403u);
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.m_nThrottle, 40) << "the next sample replaces the limited value";
    EXPECT_THAT(dlg.gaugeTargets, ElementsAre(engine::GaugeTarget(40)));
}

// With every later sample failing, the throttle stays at the stored 15. The level then equals the
// throttle, so it holds; its gauge target is 30 · 28 / 23 = 36, and only the first period is ever
// sent.
TEST_F(EngineTickTest, WhenSamplingFailsAfterALimitedStepTheEngineHolds)
{
    StartEngine(3);
    dlg.samples = {100, std::nullopt};
    dlg.OnTimer(1);
    EXPECT_EQ(dlg.m_nEngineLevel, 15);
    EXPECT_EQ(dlg.m_nThrottle, 15);
    for (int i = 0; i < 5; ++i)
        dlg.OnTimer(1);
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.m_nEngineLevel, 15);
    EXPECT_EQ(dlg.m_nThrottle, 15);
    EXPECT_THAT(dlg.gaugeTargets, ElementsAre(36));
    EXPECT_THAT(Changes(), ElementsAre(PeriodChange(25)));
}

// The magnitude is the position times 20: 250 gives 5000 and 500 gives 10000. It is sent once,
// when the position differs from m_nSliderPos, whichever timer sees it.
TEST_F(EngineTickTest, AMovedSliderSendsOneMagnitudeChangeOnEitherTimer)
{
    StartEngine(3);
    dlg.slider.position = 250;
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.m_nSliderPos, 250);
    EXPECT_EQ(dlg.m_dwMagnitude, 5000u);
    dlg.OnTimer(2);
    dlg.OnTimer(1);
    EXPECT_THAT(Changes(), ElementsAre("change effect=\"Engine\" magnitude=5000"));

    dlg.slider.position = 500;
    dlg.OnTimer(1);
    EXPECT_THAT(Changes(), ElementsAre("change effect=\"Engine\" magnitude=5000",
                                       "change effect=\"Engine\" magnitude=10000"));
    // Only the magnitude reached the device; everything else plays as the project defines it.
    tvx::PeriodicParams expected;
    expected.magnitude = 10000;
    EXPECT_EQ(Playing(), expected);
}

// Kind 2 rising to 15 gives 31700 µs, sent as 31 ms, after the magnitude 300 · 20 = 6000.
TEST_F(EngineTickTest, MagnitudeAndPeriodChangesInOneTickComeInThatOrder)
{
    StartEngine(2);
    dlg.slider.position = 300;
    dlg.samples = {100};
    dlg.OnTimer(1);
    EXPECT_THAT(Changes(), ElementsAre("change effect=\"Engine\" magnitude=6000", PeriodChange(31)));
    tvx::PeriodicParams expected;
    expected.magnitude = 6000;
    expected.period = 31000;
    EXPECT_EQ(Playing(), expected);
}

// The magnitude is recomputed only when the slider's position differs from m_nSliderPos. So 5010
// survives at position 250, though 250 · 20 would give 5000.
TEST_F(EngineTickTest, AStoredMagnitudeStaysUntilTheSliderMoves)
{
    StartEngine(3);
    // 5010 from the project: position 250, which the slider shows.
    dlg.m_dwMagnitude = 5010;
    dlg.m_nSliderPos = 250;
    dlg.slider.position = 250;
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.m_dwMagnitude, 5010u);
    EXPECT_THAT(Changes(), IsEmpty());
    dlg.slider.position = 251;
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.m_dwMagnitude, 5020u);

    // 12000 from the project: position 600, beyond the slider, which reports its end.
    dlg.m_dwMagnitude = 12000;
    // The stored position 600 differs from the reported 500, so the magnitude becomes 500 · 20 =
    // 10000.
    dlg.m_nSliderPos = 600;
    dlg.slider.position = 500;
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.m_dwMagnitude, 10000u);
    EXPECT_THAT(Changes(), ElementsAre("change effect=\"Engine\" magnitude=5020",
                                       "change effect=\"Engine\" magnitude=10000"));
}

// Ids 2, 0, 3 and the largest UINT all sample, aim the gauge (50 gives 79), call Default and write
// the frequency line, but never move the level.
TEST_F(EngineTickTest, EveryTimerButOneRunsTheGaugeStep)
{
    StartEngine(3);
    dlg.samples = {50};
    for (UINT id : {2u, 0u, 3u, 0xFFFFFFFFu})
        dlg.OnTimer(id);
    EXPECT_THAT(dlg.gaugeTargets, ElementsAre(79, 79, 79, 79));
    EXPECT_EQ(dlg.m_nEngineLevel, 0);
    EXPECT_THAT(Changes(), IsEmpty());
    EXPECT_EQ(dlg.defaults, 4);
    EXPECT_EQ(dlg.frequencyLine, "Period = 50, Freq = 20");
}

TEST_F(EngineTickTest, WithoutAnEffectTheStateMovesAndNothingIsSent)
{
    StartEngine(3);
    dlg.m_pEffect = nullptr;
    dlg.samples = {100};
    dlg.slider.position = 400;
    dlg.OnTimer(1);
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.m_nEngineLevel, 15);
    EXPECT_EQ(dlg.m_dwMagnitude, 8000u);
    // The level moved to 15, so the period is 25403 µs, and 1000000 / 25403 = 39.
    EXPECT_EQ(dlg.frequencyLine, "Period = 25, Freq = 39");
    // Timer 2 samples again and replaces the stored 15 with 100, whose target is 140.
    EXPECT_THAT(dlg.gaugeTargets, ElementsAre(140));
    EXPECT_THAT(Changes(), IsEmpty());
}

// With no device kind, no effect and only failed samples, the throttle stays 0, so the level stays
// 0 and the period stays at the idle 50000.
TEST_F(EngineTickTest, AnEngineStartedWithoutDeviceOrParametersRunsSafely)
{
    // As after "No device", then Engine Kill and Ignition: nothing was ever read.
    EngineDlg fresh;
    for (int i = 0; i < 30; ++i)
        fresh.OnTimer(i % 2 ? 2 : 1);
    EXPECT_EQ(fresh.m_nEngineLevel, 0);
    EXPECT_EQ(fresh.frequencyLine, "Period = 50, Freq = 20");

    fresh.m_dwPeriod = 0;  // a project may store a period of 0
    fresh.OnTimer(2);
    EXPECT_EQ(fresh.frequencyLine, "Period = 0, Freq = 0");
}

TEST_F(EngineTickTest, ThrottlesOffTheScaleKeepThePeriodOnTheCurves)
{
    StartEngine(2);
    // A throttle of 1000 is read as 100, so seven ticks reach the level-100 period of 3000. Then
    // -500 is read as 0: gauge target 18, and a fall of 5 to 95 gives 50000 − 470 · 95 = 5350.
    dlg.samples = {1000, 1000, 1000, 1000, 1000, 1000, 1000, -500};
    for (int i = 0; i < 7; ++i)
        dlg.OnTimer(1);
    EXPECT_EQ(dlg.m_nEngineLevel, 100);
    EXPECT_EQ(dlg.m_dwPeriod, 3000u);
    dlg.OnTimer(2);
    EXPECT_THAT(dlg.gaugeTargets, ElementsAre(18));
    dlg.OnTimer(1);
    EXPECT_EQ(dlg.m_nEngineLevel, 95);
    EXPECT_EQ(dlg.m_dwPeriod, 5350u);
}

}  // namespace
