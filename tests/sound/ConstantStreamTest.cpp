// The constant-force stream on a device that records its calls: what every system's constant-force
// device sends, in which order and on which thread it is reported. Real time: the stream runs at
// its own pace, and the tests wait for the calls they need.

#include "tvx/Library.h"
#include "tvx/synth/ConstantStream.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace tvx {
namespace {

using Steady = std::chrono::steady_clock;

// A ConstantStream whose device hooks record each call's name, level and time under m_callsLock
// and then wake WaitFor. The constructor starts the stream's updates, and the destructor stops
// them before Close.
class RecordingStream final : public ConstantStream {
public:
    struct Call {
        std::string what;
        std::int16_t level = 0;
        Steady::time_point at;
    };

    RecordingStream() { StartUpdates(); }
    ~RecordingStream() override
    {
        StopUpdates();
        // Close is given the action that marks the device disconnected.
        Close([this] { connected = false; });
    }

    std::string Name() const override { return "Recording Wheel"; }

    // What the joystick's input would do.
    void Poll() { Publish(); }
    // Detach and Attach are given the action that changes the simulated connection. Unplug also
    // drops the placed effect, so it has to be placed again.
    void Unplug() { Detach([this] { connected = false, placed = false; }); }
    bool Replug(std::string& error) { return Attach([this] { connected = true; }, error); }

    std::vector<Call> Calls() const
    {
        std::lock_guard lock(m_callsLock);
        return m_calls;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : Calls())
            names.push_back(call.what);
        return names;
    }
    long Count(const std::string& what) const
    {
        std::lock_guard lock(m_callsLock);
        return CountLocked(what);
    }
    // Waits until `what` has been called `times` times; false only if that takes half a minute.
    bool WaitFor(const std::string& what, long times = 1) const
    {
        std::unique_lock lock(m_callsLock);
        // The predicate rechecks the count under the lock, so calls recorded before the wait began
        // still count.
        return m_called.wait_for(lock, std::chrono::seconds(30), [&] { return CountLocked(what) >= times; });
    }

    // Under the stream's device lock: set by the test only while the stream does not play.
    bool connected = true;
    // This is true while an effect sits on the device: PlaceEffect sets it, and RemoveEffect and
    // Unplug clear it.
    bool placed = false;
    // Makes SendLevel fail with "no room", the text the failing-device report is expected to
    // carry.
    bool refuseLevels = false;
    // This is what Unplugged reports; when it is set, the failing-device case expects no message.
    bool gone = false;

private:
    bool Connected() const override { return connected; }
    // An effect counts as present only while the device is connected.
    bool HasEffect() const override { return connected && placed; }
    bool PlaceEffect(std::string&) override
    {
        Record("place");
        placed = true;
        return true;
    }
    // The error text is always filled in; only the return value says whether it applies.
    bool SendLevel(std::int16_t level, std::string& error) override
    {
        Record("level", level);
        error = "no room";
        return !refuseLevels;
    }
    bool RunEffect(std::string&) override
    {
        Record("run");
        return true;
    }
    bool HaltEffect(std::string&) override
    {
        Record("halt");
        return true;
    }
    void RemoveEffect() override
    {
        // Only an effect that was actually placed is recorded as removed, so a second removal
        // records nothing.
        if (placed)
            Record("remove");
        placed = false;
    }
    bool Unplugged() const override { return gone; }

    void Record(const std::string& what, std::int16_t level = 0)
    {
        {
            std::lock_guard lock(m_callsLock);
            m_calls.push_back({what, level, Steady::now()});
        }
        // Notifies after the lock is released, so a woken waiter can take the lock at once.
        m_called.notify_all();
    }
    long CountLocked(const std::string& what) const
    {
        return std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& call) { return call.what == what; });
    }

    mutable std::mutex m_callsLock;
    mutable std::condition_variable m_called;
    std::vector<Call> m_calls;
};

PeriodicParams Engine()
{
    PeriodicParams engine;
    engine.magnitude = 8000;
    engine.period = 20000;
    return engine;
}

class ConstantStreamTest : public ::testing::Test {
protected:
    // Collects library messages into `messages`. TearDown clears the sink so that later code does
    // not call into this destroyed fixture.
    void SetUp() override { SetMessageSink([this](const std::string& line) { messages.push_back(line); }); }
    void TearDown() override { SetMessageSink({}); }

    // Creates and starts the engine effect, then waits until three levels have been sent. If
    // creation fails it returns handle 0.
    EffectHandle PlayEngine()
    {
        std::string error;
        std::optional<EffectHandle> effect = stream.CreateEffect(Engine(), error);
        EXPECT_TRUE(effect && stream.StartEffect(*effect, kUntilStopped, error)) << error;
        EXPECT_TRUE(stream.WaitFor("level", 3)) << "the stream sends no levels";
        return effect.value_or(0);
    }

    std::vector<std::string> messages;  // program thread only: the stream reports from there
    RecordingStream stream;
};

TEST_F(ConstantStreamTest, OneEffectStreamsItsLevelsAndSettlesAtZeroBeforeItStops)
{
    std::string error;
    EXPECT_FALSE(stream.CreateEffect(ConstantParams{}, error));
    EXPECT_EQ(error, "this device plays the engine's periodic effects only");
    // idle is a second voice that is never started. It keeps the device effect in place after
    // engine is destroyed below.
    const std::optional<EffectHandle> idle = stream.CreateEffect(Engine(), error);
    const EffectHandle engine = PlayEngine();
    stream.StopEffect(engine);
    ASSERT_TRUE(stream.WaitFor("halt"));

    const std::vector<RecordingStream::Call> calls = stream.Calls();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(stream.Count("place"), 1) << "one effect for every voice";
    EXPECT_EQ(calls[0].what, "place");
    EXPECT_EQ(stream.Count("run"), 1) << "started once, then changed in place";
    // The call before the final halt must be a level of 0, and the halt must come at least kSettle
    // after it.
    const RecordingStream::Call& last = calls[calls.size() - 2];
    EXPECT_EQ(last.what, "level");
    EXPECT_EQ(last.level, 0);
    EXPECT_EQ(calls.back().what, "halt");
    EXPECT_GE(calls.back().at - last.at, StopAfterSettle::kSettle);
    std::vector<std::int16_t> levels;
    for (const RecordingStream::Call& call : calls)
        if (call.what == "level")
            levels.push_back(call.level);
    EXPECT_GE(levels.size(), 3u);
    // Because adjacent_find finds nothing, no two consecutive sent levels are equal.
    EXPECT_EQ(std::adjacent_find(levels.begin(), levels.end()), levels.end()) << "only a new level is sent";

    // The effect stays on the device until the last voice goes.
    stream.DestroyEffect(engine);
    EXPECT_EQ(stream.Names().back(), "halt");
    stream.DestroyEffect(*idle);
    EXPECT_EQ(stream.Names().back(), "remove");
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(ConstantStreamTest, TheLastDestroyWhilePlayingSilencesStopsAndRemoves)
{
    const EffectHandle engine = PlayEngine();
    stream.DestroyEffect(engine);
    const std::vector<std::string> names = stream.Names();
    ASSERT_GE(names.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(names.end() - 3, names.end()), ElementsAre("level", "halt", "remove"));
    EXPECT_EQ(stream.Calls()[names.size() - 3].level, 0);
}

TEST_F(ConstantStreamTest, AFailingDeviceIsReportedOnceFromTheProgramsThreadUnlessItWasUnplugged)
{
    struct Case {
        bool gone;
        std::vector<std::string> reported;
    } cases[] = {
        {false, {"tvx: the joystick refused a new level: no room"}},
        {true, {}},
    };
    for (const Case& c : cases) {
        messages.clear();
        {
            // Each case uses its own stream, whose destructor ends its updates before the next
            // case begins.
            RecordingStream failing;
            failing.refuseLevels = true;
            failing.gone = c.gone;
            std::string error;
            const std::optional<EffectHandle> engine = failing.CreateEffect(Engine(), error);
            ASSERT_TRUE(engine && failing.StartEffect(*engine, kUntilStopped, error));
            // Three level calls, each one refused, show that the stream keeps retrying.
            ASSERT_TRUE(failing.WaitFor("level", 3)) << "tried again at every tick";
            EXPECT_THAT(messages, IsEmpty()) << "nothing is said on the update thread";
            // Poll publishes on this thread. After two polls there is still at most one message,
            // so the failure is reported only once.
            failing.Poll();
            failing.Poll();
            EXPECT_EQ(messages, c.reported) << "unplugged: " << c.gone;
        }
    }
}

TEST_F(ConstantStreamTest, AnUnpluggedDeviceTakesTheEffectBackWhenItReturns)
{
    const EffectHandle engine = PlayEngine();
    stream.Unplug();
    std::string error;
    EXPECT_TRUE(stream.Replug(error)) << error;
    // A second run after Replug shows that the effect was placed and started again.
    EXPECT_TRUE(stream.WaitFor("run", 2)) << "started again while the engine plays";
    EXPECT_EQ(stream.Count("place"), 2);
    stream.DestroyEffect(engine);

    // With no effect left there is nothing to put back.
    stream.Unplug();
    EXPECT_TRUE(stream.Replug(error));
    // place stays at 2, so no effect is placed when no voice remains.
    EXPECT_EQ(stream.Count("place"), 2);
}

}  // namespace
}  // namespace tvx
