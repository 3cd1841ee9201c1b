// The class library's behaviour as the program relies on it, seen through a simulated device and
// the trace.

#include "support/LibraryFixture.h"
#include "text/Printable.h"
#include "tvx/CTavDevice.h"
#include "tvx/CTavPeriodic.h"
#include "tvx/CTavProject.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"

#include <gmock/gmock.h>

#include "os/Files.h"
#include "os/Process.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// TAV_UNCHANGED cast to LONG, for the signed offset and the two reserved arguments of
// ChangeParameters.
constexpr LONG kSame = static_cast<LONG>(TAV_UNCHANGED);

// std::get throws std::bad_variant_access if the device's effect holds other than periodic
// parameters, which fails the test at that point.
const tvx::PeriodicParams& PeriodicOf(const tvx::SimulatedEffect& effect)
{
    return std::get<tvx::PeriodicParams>(effect.params);
}

class LibraryTest : public LibraryFixture {
protected:
    LibraryTest()
    {
        // The process id makes the temporary project path unique, so parallel runs of the suite do
        // not share a file.
        m_projectPath = std::filesystem::temp_directory_path() / ("zorbo-lib-" + std::to_string(::getpid()) + ".tvp");
        // Engine has a periodic effect first and a constant second; Push has only a constant,
        // which CreateEffect refuses because its first contained effect is not periodic.
        std::ofstream(m_projectPath) << R"(
[compound.Engine]
[[compound.Engine.effect]]
type = "periodic"
waveform = "sine"
magnitude = 5000
period = 50000

[[compound.Engine.effect]]
type = "constant"
magnitude = -300

[compound.Push]
[[compound.Push.effect]]
type = "constant"
magnitude = 2000
)";
    }
    // The project file is removed whatever the test did with it.
    ~LibraryTest() override { std::filesystem::remove(m_projectPath); }

    // Device and project opened, as the program's start-up leaves them.
    void Open()
    {
        // Both arguments null; the fixture's device factory supplies what is created.
        m_device = CTavDevice::CreateDevice(nullptr, nullptr);
        ASSERT_NE(m_device, nullptr);
        m_project = std::make_unique<CTavProject>();
        // OpenFile reports success as 1, and the project takes the device that later CreateEffect
        // calls fall back on.
        ASSERT_EQ(m_project->OpenFile(os::Utf8(m_projectPath).c_str(), m_device), 1);
    }

    // The project is released before the device; after a test that deleted the device itself and
    // set it to null, the delete does nothing.
    void TearDown() override
    {
        m_project.reset();
        delete m_device;
    }

    CTavPeriodic* EnginePeriodic(CTavCompoundEffect* effect)
    {
        // Index 0 of Engine is the periodic effect, as the project file orders them; the
        // static_cast relies on that order.
        return static_cast<CTavPeriodic*>(effect->GetContainedEffect(0));
    }

    std::filesystem::path m_projectPath;
    CTavDevice* m_device = nullptr;
    std::unique_ptr<CTavProject> m_project;
};

TEST_F(LibraryTest, TraceOfOneEngineRun)
{
    // The device name carries a quote, a backslash and two non-printing bytes, so the first trace
    // line shows how each is escaped inside the quoted name.
    m_sim->name = "Pad \"7\" \\ left\x1b\xff";
    m_host.Advance(1000);  // the clock counts from the library's first call, not from the host's zero
    Open();
    m_host.Advance(12);
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    ASSERT_NE(effect, nullptr);
    TACTRA_EFFECT record;
    // GetParameters is traced too, as the "params" line with the periodic magnitude and period, at
    // the same time stamp as the creation.
    effect->GetContainedEffect(0)->GetParameters(record);
    m_host.Advance(3);
    // The trace stamps each line with the milliseconds since the library's first call: 1000 is
    // absorbed, then 12 gives 12, 3 more give 15 here, 110 more give 125 and the last 1 gives 126.
    effect->Start(TAV_UNTIL_STOPPED, 0);
    m_host.Advance(110);
    // The magnitude passed equals the one already set, yet the trace still shows a change line for
    // it.
    EnginePeriodic(effect)->ChangeParameters(5000, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED,
                                             TAV_ENVELOPE_UNCHANGED);
    // One call that changes two fields writes one trace line per field, magnitude first, then
    // period.
    EnginePeriodic(effect)->ChangeParameters(4000, 25, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED,
                                             TAV_ENVELOPE_UNCHANGED);
    effect->Stop();
    m_project->DestroyEffect(effect);
    m_project->Close();
    m_project.reset();
    m_host.Advance(1);
    delete m_device;
    m_device = nullptr;

    // The expected open line is built with the same quoting the trace uses, so any temporary path
    // matches.
    const std::string file = text::Quoted(os::Utf8(m_projectPath), text::kUnlimited);  // as the trace quotes it
    EXPECT_THAT(TraceLines(), ElementsAre(R"(0 device kind=2 name="Pad \"7\" \\ left\x1B\xFF")",
                                          "0 open file=" + file + " ok=1",
                                          R"(12 create effect="Engine" ok=1)",
                                          R"(12 params effect="Engine" magnitude=5000 period=50000)",
                                          R"(15 start effect="Engine" ok=1)",
                                          R"(125 change effect="Engine" magnitude=5000)",
                                          R"(125 change effect="Engine" magnitude=4000)",
                                          R"(125 change effect="Engine" period=25)",
                                          R"(125 stop effect="Engine")",
                                          R"(125 destroy effect="Engine")",
                                          "125 close",
                                          "126 release"));
    // A run in which nothing fails leaves no messages.
    EXPECT_THAT(m_messages, IsEmpty());
}

TEST_F(LibraryTest, ChangeParametersChangesOnlyWhatItIsGiven)
{
    Open();
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    ASSERT_TRUE(effect->Start(TAV_UNTIL_STOPPED, 0));
    CTavPeriodic* periodic = EnginePeriodic(effect);
    // The device numbers its effects from 1 in creation order, so effect 1 is Engine's periodic;
    // at() throws if the device no longer holds it.
    const tvx::SimulatedEffect& played = m_sim->effects.at(1);

    // Only the magnitude is given; every other argument says unchanged, so the period keeps the
    // file's 50000 us.
    EXPECT_TRUE(periodic->ChangeParameters(10000, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED,
                                           TAV_ENVELOPE_UNCHANGED));
    EXPECT_EQ(PeriodicOf(played).magnitude, 10000u);
    EXPECT_EQ(PeriodicOf(played).period, 50000u);

    // The period arrives in milliseconds and is played in microseconds.
    EXPECT_TRUE(periodic->ChangeParameters(TAV_UNCHANGED, 14, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED,
                                           TAV_ENVELOPE_UNCHANGED));
    // Fields not set here keep their defaults, so the comparison also checks that nothing else
    // moved.
    tvx::PeriodicParams expected;
    expected.magnitude = 10000;
    expected.period = 14000;
    EXPECT_EQ(PeriodicOf(played), expected);
    // Changing parameters while the effect plays leaves it playing.
    EXPECT_TRUE(played.playing);

    // The envelope pointer with only the low 32 bits set also means "unchanged".
    EXPECT_TRUE(periodic->ChangeParameters(0, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED,
                                           reinterpret_cast<TACTRA_ENVELOPE*>(std::uintptr_t{0xFFFFFFFF})));
    // A magnitude of 0 is taken as a value, not as unchanged, while the envelope stays absent.
    EXPECT_FALSE(PeriodicOf(played).envelope);

    TACTRA_ENVELOPE envelope{sizeof(TACTRA_ENVELOPE), 1000, 20000, 0, 5000};
    // Duration 500 ms arrives as 500000 us, like the period; the envelope's four values pass
    // through in order into tvx::Envelope.
    EXPECT_TRUE(periodic->ChangeParameters(TAV_UNCHANGED, TAV_UNCHANGED, 9000, -200, kSame, kSame, 500, &envelope));
    EXPECT_EQ(PeriodicOf(played).phase, 9000u);
    EXPECT_EQ(PeriodicOf(played).offset, -200);
    EXPECT_EQ(PeriodicOf(played).duration, 500000u);
    EXPECT_EQ(PeriodicOf(played).envelope, (tvx::Envelope{1000, 20000, 0, 5000}));
    // TAV_INFINITE maps to tvx::kInfinite, and a null envelope pointer removes the envelope,
    // unlike TAV_ENVELOPE_UNCHANGED, which keeps it.
    EXPECT_TRUE(periodic->ChangeParameters(TAV_UNCHANGED, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame,
                                           TAV_INFINITE, nullptr));
    EXPECT_EQ(PeriodicOf(played).duration, tvx::kInfinite);
    EXPECT_FALSE(PeriodicOf(played).envelope);
    EXPECT_THAT(m_messages, IsEmpty());
}

TEST_F(LibraryTest, ChangeParametersRefusesValuesOutOfRangeAndChangesNothing)
{
    Open();
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    CTavPeriodic* periodic = EnginePeriodic(effect);
    // 12 is a wrong dwSize and 10001 one above the highest level, each needing its own message.
    TACTRA_ENVELOPE badSize{12, 0, 0, 0, 0};
    TACTRA_ENVELOPE badLevel{sizeof(TACTRA_ENVELOPE), 10001, 0, 0, 0};
    struct Case {
        DWORD magnitude, period, phase;
        LONG offset, reserved1, reserved2;
        DWORD duration;
        TACTRA_ENVELOPE* envelope;
        const char* message;
    } cases[] = {
        {10001, 20, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED, "magnitude must be 0..10000, not 10001"},
        {100, 0, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED, "period must be 1..60000 ms, not 0"},
        {100, 60001, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED, "period must be 1..60000 ms, not 60001"},
        {100, TAV_UNCHANGED, 36000, kSame, kSame, kSame, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED, "phase must be 0..35999, not 36000"},
        {100, TAV_UNCHANGED, TAV_UNCHANGED, 10001, kSame, kSame, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED, "offset must be -10000..10000, not 10001"},
        {100, TAV_UNCHANGED, TAV_UNCHANGED, kSame, 0, kSame, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED, "the fifth and sixth arguments are reserved"},
        {100, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame, 0, TAV_ENVELOPE_UNCHANGED, "duration must be 1..4294967 ms or TAV_INFINITE, not 0"},
        {100, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED, &badSize, "the envelope's dwSize must be 20"},
        {100, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED, &badLevel, "envelope levels must be 0..10000"},
    };
    // Each case breaks one rule and gives valid or unchanged values for the rest; in the first,
    // the valid period 20 is also not applied once the magnitude 10001 is refused.
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_FALSE(periodic->ChangeParameters(c.magnitude, c.period, c.phase, c.offset, c.reserved1, c.reserved2,
                                                c.duration, c.envelope));
        // Exactly one message per refused call, naming the first rule broken.
        ASSERT_EQ(m_messages.size(), 1u) << c.message;
        EXPECT_THAT(m_messages[0], HasSubstr(c.message));
        // The device's copy must still equal what creation gave it, so a refusal applies no part
        // of the call.
        tvx::PeriodicParams untouched;
        untouched.magnitude = 5000;
        EXPECT_EQ(PeriodicOf(m_sim->effects.at(1)), untouched);
    }
    // The refusals are decided before any device call: the device saw only the creation of
    // Engine's two effects.
    EXPECT_EQ(m_sim->calls.size(), 2u) << "only the two creations reached the device";
}

TEST_F(LibraryTest, StartCountsRepeatsAndPlaysUntilStoppedWithTheTopBit)
{
    Open();
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    // A repeat count of 3 reaches the device as 3 iterations.
    EXPECT_TRUE(effect->Start(3, 0));
    EXPECT_EQ(m_sim->effects.at(1).iterations, 3u);
    EXPECT_TRUE(effect->Start(TAV_UNTIL_STOPPED, 0));
    EXPECT_EQ(m_sim->effects.at(1).iterations, tvx::kUntilStopped);
    // Start plays every contained effect, the constant one (effect 2) as well.
    EXPECT_TRUE(m_sim->effects.at(2).playing) << "every contained effect plays";
    EXPECT_TRUE(effect->Stop());
    EXPECT_FALSE(m_sim->effects.at(1).playing);

    // A repeat count of 0 and any non-zero flags are refused, each with its own message naming the
    // effect.
    EXPECT_FALSE(effect->Start(0, 0));
    EXPECT_FALSE(effect->Start(TAV_UNTIL_STOPPED, 1));
    EXPECT_THAT(m_messages, ElementsAre(R"(tvx: cannot start effect "Engine": the repeat count is 0)",
                                        R"(tvx: cannot start effect "Engine": the flags must be 0, not 1)"));
}

TEST_F(LibraryTest, DestroyEffectEndsAPlayingEffect)
{
    Open();
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    effect->Start(TAV_UNTIL_STOPPED, 0);
    // Destroying a playing effect sends no stop: the device's call log goes straight from the two
    // starts to the two destroys.
    EXPECT_TRUE(m_project->DestroyEffect(effect));
    EXPECT_THAT(m_sim->effects, IsEmpty());
    EXPECT_THAT(m_sim->calls, ElementsAre(HasSubstr("create 1 periodic sine magnitude=5000"),
                                          "create 2 constant magnitude=-300 duration=infinite",
                                          "start 1 iterations=until-stopped", "start 2 iterations=until-stopped",
                                          "destroy 1", "destroy 2"));

    int alien = 0;
    // A pointer the project never handed out is refused with a message.
    EXPECT_FALSE(m_project->DestroyEffect(reinterpret_cast<CTavCompoundEffect*>(&alien)));
    EXPECT_THAT(m_messages, ElementsAre(HasSubstr("does not belong to this project")));
}

TEST_F(LibraryTest, CreateEffectUsesTheProjectsDeviceWhenGivenNone)
{
    Open();
    // With no device given, the project's own device is used; each creation of Engine makes two
    // device effects, so two creations give four.
    EXPECT_NE(m_project->CreateEffect("Engine", nullptr, 0), nullptr);
    EXPECT_NE(m_project->CreateEffect("Engine", m_device, 0), nullptr);
    EXPECT_EQ(m_sim->effects.size(), 4u);

    CTavProject deviceless;
    // A project opened without a device still opens, but has no device to create effects on.
    ASSERT_TRUE(deviceless.OpenFile(os::Utf8(m_projectPath).c_str(), nullptr));
    EXPECT_EQ(deviceless.CreateEffect("Engine", nullptr, 0), nullptr);
    EXPECT_THAT(m_messages, ElementsAre(HasSubstr("neither the call nor the project names a device")));
}

TEST_F(LibraryTest, CreateEffectFailuresReturnNullWithAMessage)
{
    Open();
    // Gearbox is not in the file, Push starts with a constant effect, flags must be 0, and then
    // the device itself refuses.
    EXPECT_EQ(m_project->CreateEffect("Gearbox", nullptr, 0), nullptr);
    EXPECT_EQ(m_project->CreateEffect("Push", nullptr, 0), nullptr);
    EXPECT_EQ(m_project->CreateEffect("Engine", nullptr, 7), nullptr);
    m_sim->faults.createEffect = true;
    EXPECT_EQ(m_project->CreateEffect("Engine", nullptr, 0), nullptr);

    const std::string file = os::Utf8(m_projectPath);
    EXPECT_THAT(m_messages,
                ElementsAre("tvx: cannot create effect \"Gearbox\": " + file + " has no compound effect of that name",
                            "tvx: cannot create effect \"Push\": its first contained effect in " + file +
                                " is not periodic",
                            R"(tvx: cannot create effect "Engine": the flags must be 0, not 7)",
                            R"(tvx: cannot create effect "Engine": the device refused it: simulated effect creation fault)"));
    // The device's refusal leaves no effect behind on it.
    EXPECT_THAT(m_sim->effects, IsEmpty());
    auto lines = TraceLines();
    // The trace records both failed Engine creations with ok=0; Gearbox and Push give lines with
    // their own names.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), R"(0 create effect="Engine" ok=0)"), 2);
}

TEST_F(LibraryTest, DeviceFaultsReachTheCaller)
{
    m_sim->faults.createDevice = true;
    // A device that cannot be created gives null, a "device none" trace line and one message
    // carrying the device's reason.
    EXPECT_EQ(CTavDevice::CreateDevice(nullptr, nullptr), nullptr);
    EXPECT_THAT(TraceLines(), ElementsAre("0 device none"));
    EXPECT_THAT(m_messages, ElementsAre("tvx: no force-feedback device: simulated device creation fault"));

    m_sim->faults.createDevice = false;
    Open();
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    m_sim->faults.startEffect = true;
    EXPECT_FALSE(effect->Start(TAV_UNTIL_STOPPED, 0));
    // A start the device refuses returns false and is traced with ok=0.
    EXPECT_EQ(TraceLines().back(), R"(0 start effect="Engine" ok=0)");

    // A refused change keeps the new value; it is reported once, not on every tick.
    m_sim->faults.changeEffect = true;
    // Each of the three refused changes returns false, yet only one message results.
    for (DWORD magnitude : {100u, 200u, 300u})
        EXPECT_FALSE(EnginePeriodic(effect)->ChangeParameters(magnitude, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame,
                                                              kSame, TAV_UNCHANGED, TAV_ENVELOPE_UNCHANGED));
    EXPECT_EQ(std::count_if(m_messages.begin(), m_messages.end(),
                            [](const std::string& m) { return m.find("refused a change") != std::string::npos; }),
              1);
    TACTRA_EFFECT record;
    effect->GetContainedEffect(0)->GetParameters(record);
    // The parameters read back hold the last magnitude asked for, 300, although the device refused
    // it.
    EXPECT_EQ(static_cast<TACTRA_PERIODIC*>(record.lpvTypeSpecificParams)->dwMagnitude, 300u);
    // Refusals do not close the device.
    EXPECT_TRUE(m_device->IsReady()) << "open until deleted, whatever it refuses";
}

// The periodic block as the program reads it: through the pointer at byte 64 of the record.
std::array<std::int64_t, 4> PeriodicBlock(const TACTRA_EFFECT& record)
{
    // The block is copied out through the pointer stored 64 bytes into the record, as four DWORDs.
    DWORD block[4];
    std::memcpy(block, *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(&record) + 64), sizeof block);
    // The offset is read through LONG so a negative one keeps its sign: -200 stays -200 instead of
    // becoming 4294967096 in the int64.
    return {block[0], static_cast<LONG>(block[1]), block[2], block[3]};
}

// GetParameters reads back what the file and every later change set, into a record the caller
// never filled in.
TEST_F(LibraryTest, GetParametersReportsWhatWasSet)
{
    Open();
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    // Index 0 of Engine is its periodic effect, so the cast holds.
    auto* periodic = static_cast<CTavPeriodic*>(effect->GetContainedEffect(0));
    TACTRA_ENVELOPE envelope{sizeof(TACTRA_ENVELOPE), 1000, 20000, 0, 5000};
    const struct {
        const char* what;
        std::function<void()> change;
        std::array<std::int64_t, 4> block;  // magnitude, offset, phase, period (us)
        DWORD duration;
        bool envelope;
    } steps[] = {
        {"as the file says", [] {}, {5000, 0, 0, 50000}, TAV_INFINITE, false},
        {"every parameter changed",
         [&] { periodic->ChangeParameters(7000, 20, 9000, -200, kSame, kSame, 500, &envelope); },
         {7000, -200, 9000, 20000}, 500000, true},
        {"the magnitude alone",
         [&] {
             periodic->ChangeParameters(0, TAV_UNCHANGED, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED,
                                        TAV_ENVELOPE_UNCHANGED);
         },
         {0, -200, 9000, 20000}, 500000, true},
        {"the period alone, the envelope dropped",
         [&] { periodic->ChangeParameters(TAV_UNCHANGED, 14, TAV_UNCHANGED, kSame, kSame, kSame, TAV_UNCHANGED, nullptr); },
         {0, -200, 9000, 14000}, 500000, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        TACTRA_EFFECT record;
        // Filling the record with 0xAB bytes first makes any field GetParameters leaves unwritten
        // differ from every expected value.
        std::memset(&record, 0xAB, sizeof record);
        EXPECT_TRUE(periodic->GetParameters(record));
        // The period comes back in microseconds: 20 ms becomes 20000 and 14 ms becomes 14000.
        EXPECT_EQ(PeriodicBlock(record), step.block);
        EXPECT_EQ(record.dwSize, sizeof(TACTRA_EFFECT));
        EXPECT_EQ(record.dwEffectType, TAV_EFFECT_PERIODIC);
        EXPECT_EQ(record.dwWaveform, TAV_WAVE_SINE);
        EXPECT_EQ(record.dwDuration, step.duration);
        EXPECT_EQ(record.dwGain, 10000u);
        EXPECT_EQ(record.dwStartDelay, 0u);
        EXPECT_EQ(record.cbTypeSpecificParams, sizeof(TACTRA_PERIODIC));
        EXPECT_THAT(record.dwReserved, ElementsAre(0u, 0u, 0u));
        // The envelope flag follows whether an envelope is set; after the step that passes a null
        // envelope it is 0.
        EXPECT_EQ(record.dwFlags, step.envelope ? TAV_EFFECT_HAS_ENVELOPE : 0u);
        if (step.envelope) {
            EXPECT_EQ(record.envelope.dwAttackLevel, 1000u);
            EXPECT_EQ(record.envelope.dwAttackTime, 20000u);
            EXPECT_EQ(record.envelope.dwFadeLevel, 0u);
            EXPECT_EQ(record.envelope.dwFadeTime, 5000u);
        }
    }

    TACTRA_EFFECT record;
    // The constant effect fills the record with its own type, no waveform and a constant block
    // holding the file's -300.
    EXPECT_TRUE(effect->GetContainedEffect(1)->GetParameters(record));
    EXPECT_EQ(record.dwEffectType, TAV_EFFECT_CONSTANT);
    EXPECT_EQ(record.dwWaveform, 0u);
    EXPECT_EQ(record.cbTypeSpecificParams, sizeof(TACTRA_CONSTANT));
    EXPECT_EQ(static_cast<TACTRA_CONSTANT*>(record.lpvTypeSpecificParams)->lMagnitude, -300);
    // Engine holds two effects, so index 2 and a negative index both give null.
    EXPECT_EQ(effect->GetContainedEffect(2), nullptr);
    EXPECT_EQ(effect->GetContainedEffect(-1), nullptr);
    EXPECT_THAT(m_messages, IsEmpty());
}

TEST_F(LibraryTest, CloseIsAcceptedAfterAFailedOpen)
{
    m_device = CTavDevice::CreateDevice(nullptr, nullptr);
    CTavProject project;
    // A missing file makes OpenFile return 0 and leaves the project without a file.
    EXPECT_EQ(project.OpenFile("/nonexistent/zorbo.tvp", m_device), 0);
    // Creation on a project that has no file is refused, and that message is the second of the two
    // checked below.
    EXPECT_EQ(project.CreateEffect("Engine", nullptr, 0), nullptr);
    // Close succeeds even though no file was opened, and is traced like any other close.
    EXPECT_TRUE(project.Close());
    EXPECT_THAT(TraceLines(), ElementsAre(R"(0 device kind=2 name="Simulated Device")",
                                          R"(0 open file="/nonexistent/zorbo.tvp" ok=0)",
                                          R"(0 create effect="Engine" ok=0)", "0 close"));
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_THAT(m_messages[0], HasSubstr("/nonexistent/zorbo.tvp"));
    EXPECT_THAT(m_messages[1], HasSubstr("no project file is open"));
}

TEST_F(LibraryTest, ADeviceDeletedBeforeItsEffectsLeavesThemHarmless)
{
    Open();
    CTavCompoundEffect* effect = m_project->CreateEffect("Engine", nullptr, 0);
    effect->Start(TAV_UNTIL_STOPPED, 0);
    // Deleting the device releases it and removes its effects, though the compound effect still
    // exists.
    delete m_device;
    m_device = nullptr;
    EXPECT_TRUE(m_sim->released);
    EXPECT_THAT(m_sim->effects, IsEmpty());

    // With the device gone, starting, stopping and creating all fail rather than reaching it.
    EXPECT_FALSE(effect->Start(TAV_UNTIL_STOPPED, 0));
    EXPECT_FALSE(effect->Stop());
    EXPECT_EQ(m_project->CreateEffect("Engine", nullptr, 0), nullptr);
    TACTRA_EFFECT record;
    EXPECT_TRUE(effect->GetContainedEffect(0)->GetParameters(record)) << "the parameters outlive the device";
    // The values read back are those the file gave: magnitude 5000, offset 0, phase 0 and period
    // 50000 us.
    EXPECT_EQ(PeriodicBlock(record), (std::array<std::int64_t, 4>{5000, 0, 0, 50000}));
    EXPECT_TRUE(m_project->DestroyEffect(effect));
    // Destroying the effect sends nothing further to the device: its last call is still the
    // release.
    EXPECT_EQ(m_sim->calls.back(), "release");
}

TEST(LibraryTrace, NothingIsWrittenWithoutTvxTrace)
{
    // With TVX_TRACE unset, creating a device writes no trace and reports nothing.
    os::UnsetEnvironment("TVX_TRACE");
    // Each round resets the library and installs the sink and factory afresh; the device creation
    // that follows is what opens the trace file or reports that it could not.
    tvx::ResetLibrary();
    std::vector<std::string> messages;
    tvx::SetMessageSink([&](const std::string& line) { messages.push_back(line); });
    auto sim = std::make_shared<tvx::SimulatedDeviceState>();
    tvx::SetDeviceFactory(tvx::SimulatedDeviceFactory(sim));
    delete CTavDevice::CreateDevice(nullptr, nullptr);
    EXPECT_THAT(messages, IsEmpty());

    // A trace path in a missing directory yields one message ending with the system's reason.
    os::SetEnvironment("TVX_TRACE", "/nonexistent-dir/trace");
    tvx::ResetLibrary();
    tvx::SetMessageSink([&](const std::string& line) { messages.push_back(line); });
    tvx::SetDeviceFactory(tvx::SimulatedDeviceFactory(sim));
    delete CTavDevice::CreateDevice(nullptr, nullptr);
    EXPECT_THAT(messages, ElementsAre("tvx: cannot open the trace file /nonexistent-dir/trace: No such file or directory"));

    // A path holding control bytes and a newline; the message must show them escaped and stay on
    // one line.
    os::SetEnvironment("TVX_TRACE", "/nonexistent-dir/\x1b]0;x\x07\n");
    tvx::ResetLibrary();
    messages.clear();
    tvx::SetMessageSink([&](const std::string& line) { messages.push_back(line); });
    tvx::SetDeviceFactory(tvx::SimulatedDeviceFactory(sim));
    delete CTavDevice::CreateDevice(nullptr, nullptr);
    // The name is shown escaped; the reason is the system's (Windows refuses such a name outright).
    EXPECT_THAT(messages, ElementsAre(HasSubstr(R"(tvx: cannot open the trace file /nonexistent-dir/\x1B]0;x\x07\n: )")));
    // The variable is cleared and the library reset so later tests start without a trace.
    os::UnsetEnvironment("TVX_TRACE");
    tvx::ResetLibrary();
}

}  // namespace
