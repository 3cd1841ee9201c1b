// The emulated mouse through SDL audio, with its disk driver standing in for a sound card and
// with no driver at all; and tools/analyse-sound, which reads what the disk driver wrote.

#include "tvx/Library.h"
#include "tvx/sdl/SoundMouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts back what was there.
class ScopedEnv {
public:
    // Each call saves the value from before it, even for a name already set in this test, so
    // several Sets of one name are all undone.
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // The entries are undone in reverse order, so a name set more than once ends at the value
        // its first Set saw, the one from before the test.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class SoundMouseTest : public ::testing::Test {
protected:
    // Each test starts from a reset library and collects each line sent to the message sink. The
    // directory carries the process id, so test processes running at once write to different
    // files.
    SoundMouseTest()
    {
        tvx::ResetLibrary();
        tvx::SetMessageSink([this](const std::string& line) { m_messages.push_back(line); });
        m_dir = fs::temp_directory_path() / ("zorbo-sound-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    ~SoundMouseTest() override
    {
        // The body runs before the members are destroyed, so the environment in m_env is put back
        // only after the library is reset and the files are gone.
        tvx::ResetLibrary();
        fs::remove_all(m_dir);
    }

    // Magnitude 5000 with the period in µs; 50000 µs gives the 20 Hz that the analyser reports as
    // "fundamental=20.00".
    static tvx::PeriodicParams Engine(std::uint32_t period)
    {
        tvx::PeriodicParams p;
        p.magnitude = 5000;
        p.period = period;
        return p;
    }

    ScopedEnv m_env;
    fs::path m_dir;
    std::vector<std::string> m_messages;
};

long long MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Reads the file as little-endian signed 16-bit samples, the layout AnalyseSoundTest::Write
// produces; an odd last byte is dropped by the halving.
std::vector<std::int16_t> ReadSamples(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The shift binds before the or. For example, bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF
        // give 0xFFFF, which the cast makes -1.
        samples[i] = static_cast<std::int16_t>(lo | hi << 8);
    }
    return samples;
}

struct Analysis {
    std::string out;
    int status = -1;
};

// Runs the tool through the shell with its stderr thrown away, so `out` holds only what it prints
// on stdout. `status` is its exit code, or -1 when popen fails or the tool did not exit normally.
Analysis RunAnalyser(const std::string& arguments)
{
    const std::string command = ZORBO_SOURCE_DIR "/tools/analyse-sound " + arguments + " 2>/dev/null";
    Analysis result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        result.out += buffer;
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST_F(SoundMouseTest, PlaysThroughTheDiskDriver)
{
    const fs::path file = m_dir / "sound.raw";
    // The disk driver writes whatever SDL plays into the file, which the test then reads back.
    m_env.Set("SDL_AUDIODRIVER", "disk");
    m_env.Set("SDL_DISKAUDIOFILE", file.string());
    m_env.Set("SDL_DISKAUDIODELAY", "0");  // as fast as the thread runs

    // Samples a second. The wait below is for 4 × 48000 two-byte samples, four seconds of sound,
    // and gives up after about 5.2 s in all.
    constexpr std::size_t kSecond = 48000;
    std::string why, error;
    auto mouse = tvx::OpenSoundMouse(why);
    ASSERT_NE(mouse, nullptr);
    auto& sound = static_cast<tvx::SoundMouse&>(*mouse);
    EXPECT_EQ(mouse->Kind(), 2);
    EXPECT_EQ(mouse->Name(), "Tavrin Palpira Mouse");
    EXPECT_TRUE(sound.HasSound());
    // The device stays closed while no effect plays, both before any effect exists and after it is
    // created.
    EXPECT_FALSE(sound.SoundRunning()) << "closed while nothing plays";

    const auto handle = mouse->CreateEffect(Engine(50000), error);
    ASSERT_TRUE(handle) << error;
    EXPECT_FALSE(sound.SoundRunning());
    ASSERT_TRUE(mouse->StartEffect(*handle, tvx::kUntilStopped, error)) << error;
    EXPECT_TRUE(sound.SoundRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Slow builds may need longer for two seconds of sound.
    for (int wait = 0; wait < 100 && fs::file_size(file) < 4 * kSecond * 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Stopping the only playing effect closes the device again.
    mouse->StopEffect(*handle);
    EXPECT_FALSE(sound.SoundRunning());
    mouse->DestroyEffect(*handle);
    mouse.reset();
    // No message is sent while the sound works.
    EXPECT_TRUE(m_messages.empty());

    // Silence while paused, then the effect from its first sample, in whole 960-sample buffers.
    const auto samples = ReadSamples(file);
    const auto firstSound = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(firstSound, samples.end());
    // The sample before the first nonzero one is where the sine began. It falls on a multiple of
    // 960, so the effect starts at a buffer boundary; the silence before it is the paused device.
    const auto onset = static_cast<std::size_t>(firstSound - samples.begin()) - 1;  // a sine starts at 0
    EXPECT_EQ(onset % 960, 0u);
    ASSERT_GE(samples.size(), onset + 2 * kSecond);

    // The same effect on a bare Synth, rendered 480 samples a call, must match what the device
    // wrote sample for sample.
    tvx::Synth reference;
    const auto ref = *reference.Create(Engine(50000), error);
    reference.Start(ref, tvx::kUntilStopped);
    std::vector<std::int16_t> expected(2 * kSecond);
    for (std::size_t done = 0; done < expected.size(); done += 480)
        reference.Render(expected.data() + done, 480);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), samples.begin() + static_cast<std::ptrdiff_t>(onset)));

    // Onset in seconds at 48 kHz; the analyser looks at the two seconds that follow it.
    const double from = static_cast<double>(onset) / kSecond;
    EXPECT_EQ(RunAnalyser(file.string() + " --from " + std::to_string(from) + " --to " + std::to_string(from + 2)).out,
              "fundamental=20.00 rms=0.259\n");
}

TEST_F(SoundMouseTest, ClosingDoesNotWaitForTheSoundThread)
{
    // The disk driver's thread sleeps 1.5 s between buffers; a close waited for on the
    // caller's thread would hold up the opening (its test of the device) and every stop by up
    // to that long. Half of it is the limit: far beyond what opening or stopping takes.
    m_env.Set("SDL_AUDIODRIVER", "disk");
    m_env.Set("SDL_DISKAUDIOFILE", (m_dir / "slow.raw").string());
    m_env.Set("SDL_DISKAUDIODELAY", "1500");
    std::string why, error;
    auto start = std::chrono::steady_clock::now();
    auto mouse = tvx::OpenSoundMouse(why);
    // The limit is half of the 1500 ms delay, so an open that waited out one sleep of the sound
    // thread would fail the check.
    EXPECT_LT(MsSince(start), 750) << "opened";
    auto& sound = static_cast<tvx::SoundMouse&>(*mouse);
    ASSERT_TRUE(sound.HasSound());

    const auto handle = mouse->CreateEffect(Engine(50000), error);
    ASSERT_TRUE(handle) << error;
    ASSERT_TRUE(mouse->StartEffect(*handle, tvx::kUntilStopped, error)) << error;
    EXPECT_TRUE(sound.SoundRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the sound thread is asleep
    start = std::chrono::steady_clock::now();
    mouse->StopEffect(*handle);
    EXPECT_LT(MsSince(start), 750) << "stopped";
    EXPECT_FALSE(sound.SoundRunning());
    mouse.reset();  // waits for the last close
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SoundMouseTest, WithoutSoundRunsSilentlyAndSaysSoOnce)
{
    m_env.Set("SDL_AUDIODRIVER", "zorbo-no-such-driver");
    std::string why, error;
    auto mouse = tvx::OpenSoundMouse(why);
    ASSERT_NE(mouse, nullptr);
    auto& sound = static_cast<tvx::SoundMouse&>(*mouse);
    EXPECT_FALSE(sound.HasSound());

    tvx::ConstantParams push;
    push.magnitude = 3000;
    const auto engine = mouse->CreateEffect(Engine(50000), error);
    const auto pushing = mouse->CreateEffect(push, error);
    ASSERT_TRUE(engine && pushing) << error;
    EXPECT_TRUE(mouse->StartEffect(*engine, tvx::kUntilStopped, error));
    // The constant effect plays once. Changing and stopping still succeed, and the voices keep
    // track of what plays, with no device open.
    EXPECT_TRUE(mouse->StartEffect(*pushing, 1, error));
    EXPECT_TRUE(mouse->ChangeEffect(*engine, Engine(3000), error));
    EXPECT_TRUE(sound.Voices().IsPlaying(*engine));
    EXPECT_FALSE(sound.SoundRunning());
    mouse->StopEffect(*engine);
    EXPECT_FALSE(sound.Voices().IsPlaying(*engine));
    mouse->DestroyEffect(*engine);
    mouse->DestroyEffect(*pushing);
    mouse.reset();

    ASSERT_EQ(m_messages.size(), 1u);
    // rfind with position 0 checks that the line starts with this text.
    EXPECT_EQ(m_messages[0].rfind("tvx: no sound: ", 0), 0u) << m_messages[0];
    EXPECT_NE(m_messages[0].find("zorbo-no-such-driver"), std::string::npos) << m_messages[0];
    EXPECT_NE(m_messages[0].find("; the engine runs silently"), std::string::npos) << m_messages[0];
}

TEST_F(SoundMouseTest, PausesWhenAFiniteEffectHasEnded)
{
    m_env.Set("SDL_AUDIODRIVER", "disk");
    m_env.Set("SDL_DISKAUDIOFILE", (m_dir / "short.raw").string());
    m_env.Set("SDL_DISKAUDIODELAY", "0");
    std::string why, error;
    auto mouse = tvx::OpenSoundMouse(why);
    auto& sound = static_cast<tvx::SoundMouse&>(*mouse);
    ASSERT_TRUE(sound.HasSound());

    // 20000 µs is 960 samples at 48 kHz, well inside the two seconds the loop below waits for the
    // voice to end.
    auto params = Engine(3000);
    params.duration = 20000;
    const auto handle = mouse->CreateEffect(params, error);
    ASSERT_TRUE(handle) << error;
    ASSERT_TRUE(mouse->StartEffect(*handle, 1, error));
    EXPECT_TRUE(sound.SoundRunning());
    for (int wait = 0; wait < 200 && sound.Voices().IsPlaying(*handle); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sound.Voices().IsPlaying(*handle));
    EXPECT_TRUE(mouse->ChangeEffect(*handle, params, error));  // the next call notices
    EXPECT_FALSE(sound.SoundRunning());
    // Starting again opens the device again.
    ASSERT_TRUE(mouse->StartEffect(*handle, 1, error));
    EXPECT_TRUE(sound.SoundRunning());
}

// Holds the sound mouse's trying of the device until released, at most 10 s.
class Gate {
public:
    // std::function needs a copyable callable, and a std::future can only be moved, so the future
    // is shared. get_future may be called only once, so each Gate gives out one Hold.
    std::function<void()> Hold()
    {
        return [future = m_open.get_future().share()] { future.wait_for(std::chrono::seconds(10)); };
    }
    // The promise can be set only once, so Release is called at most once for each Gate.
    void Release() { m_open.set_value(); }

private:
    std::promise<void> m_open;
};

TEST_F(SoundMouseTest, WithoutASoundCardTheCallerDoesNotWaitForTheTrying)
{
    // ALSA with no cards, as on a machine without one: SDL's audio starts, no device opens, and
    // stopping SDL's audio again waits for its hotplug thread (about 100 ms here).
    const fs::path config = m_dir / "no-cards.conf";
    // An empty configuration file: ALSA finds no card.
    std::ofstream{config};
    m_env.Set("SDL_AUDIODRIVER", "alsa");
    m_env.Set("ALSA_CONFIG_PATH", config.string());
    std::string why, error;
    const auto start = std::chrono::steady_clock::now();
    auto mouse = tvx::OpenSoundMouse(why);
    // 50 ms is well under the roughly 100 ms that stopping SDL's audio takes here, so the opening
    // does not wait for the failed trying.
    EXPECT_LT(MsSince(start), 50);
    const auto handle = mouse->CreateEffect(Engine(50000), error);
    ASSERT_TRUE(handle) << error;
    EXPECT_TRUE(mouse->StartEffect(*handle, tvx::kUntilStopped, error));
    auto& sound = static_cast<tvx::SoundMouse&>(*mouse);
    EXPECT_FALSE(sound.HasSound());
    EXPECT_FALSE(sound.SoundRunning());
    // The effect counts as playing in the voices even though no device opened.
    EXPECT_TRUE(sound.Voices().IsPlaying(*handle));
    mouse.reset();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("tvx: no sound: ", 0), 0u) << m_messages[0];
}

TEST_F(SoundMouseTest, WhatPlaysBeforeTheSoundIsReadyIsHeardOnceItIs)
{
    m_env.Set("SDL_AUDIODRIVER", "disk");
    m_env.Set("SDL_DISKAUDIODELAY", "0");
    // In the first run the effect plays when the gate opens. In the second run it is stopped while
    // the gate is still closed, so the device must not run once the trying succeeds.
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "started and stopped" : "started");
        const fs::path file = m_dir / (stopped ? "stopped.raw" : "started.raw");
        m_env.Set("SDL_DISKAUDIOFILE", file.string());
        Gate gate;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        tvx::SoundMouse mouse(gate.Hold());
        // The limit is half of the 10 s that the hold waits at most.
        EXPECT_LT(MsSince(start), 5000) << "made only once the trying was over";
        const auto handle = mouse.CreateEffect(Engine(50000), error);
        ASSERT_TRUE(handle) << error;
        ASSERT_TRUE(mouse.StartEffect(*handle, tvx::kUntilStopped, error));
        if (stopped)
            mouse.StopEffect(*handle);
        // While the gate holds, nothing has been tried and no device runs, yet the voices already
        // record the play.
        EXPECT_FALSE(mouse.SoundTried());
        EXPECT_FALSE(mouse.SoundRunning());
        EXPECT_EQ(mouse.Voices().IsPlaying(*handle), !stopped);

        gate.Release();
        ASSERT_TRUE(mouse.HasSound());
        EXPECT_EQ(mouse.SoundRunning(), !stopped);
        if (stopped)
            continue;
        // The effect from its first sample, as if started now.
        constexpr std::size_t kTenth = 4800;
        for (int wait = 0; wait < 100 && fs::file_size(file) < 4 * kTenth * 2; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mouse.StopEffect(*handle);
        const auto samples = ReadSamples(file);
        const auto firstSound = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
        ASSERT_NE(firstSound, samples.end());
        ASSERT_GE(samples.end() - firstSound, static_cast<std::ptrdiff_t>(kTenth));
        tvx::Synth reference;
        reference.Start(*reference.Create(Engine(50000), error), tvx::kUntilStopped);
        std::vector<std::int16_t> expected(kTenth);
        reference.Render(expected.data(), static_cast<int>(expected.size()));
        // The reference's first sample is 0 and so cannot be found as firstSound; the remaining
        // 4799 samples must follow it exactly.
        EXPECT_TRUE(std::equal(expected.begin() + 1, expected.end(), firstSound));  // a sine starts at 0
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SoundMouseTest, EndingWhileTheSoundIsTriedWaitsForIt)
{
    // Exit pressed at once: the mouse goes while SDL still tries, which fails; it says so once.
    m_env.Set("SDL_AUDIODRIVER", "zorbo-no-such-driver");
    std::string error;
    {
        // The hook sleeps for 200 ms, so the block ends while the trying is still going on.
        // Because the destructor waits for the trying, its one message is already there after the
        // block.
        tvx::SoundMouse mouse([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
        const auto handle = mouse.CreateEffect(Engine(50000), error);
        ASSERT_TRUE(handle) << error;
        ASSERT_TRUE(mouse.StartEffect(*handle, tvx::kUntilStopped, error));
        EXPECT_FALSE(mouse.SoundTried());
    }
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("zorbo-no-such-driver"), std::string::npos) << m_messages[0];
}

// The program holds the trying until its first window is on the screen: nothing is tried while
// held, the release lets it go, and a mouse that goes meanwhile does not wait out the hold.
TEST_F(SoundMouseTest, TheTryingWaitsWhileTheProgramHoldsIt)
{
    m_env.Set("SDL_AUDIODRIVER", "zorbo-no-such-driver");
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "destroyed while held");
        m_messages.clear();
        // Both runs release the hold at the end of the loop body, so neither the next run nor a
        // later test is left held.
        tvx::HoldSoundTrying();
        {
            tvx::SoundMouse mouse;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(mouse.SoundTried());
            if (released) {
                tvx::ReleaseSoundTrying();
                // The driver does not exist, so once the hold is released the trying fails.
                EXPECT_FALSE(mouse.HasSound());
            }
        }
        tvx::ReleaseSoundTrying();
        // Tried either way, and said once.
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("zorbo-no-such-driver"), std::string::npos) << m_messages[0];
    }
}

// Sound rendered by the synth, written as the disk driver would, and analysed by the tool.
class AnalyseSoundTest : public SoundMouseTest {
protected:
    // Each part plays `seconds` of one effect.
    fs::path Write(const std::vector<std::pair<tvx::PeriodicParams, double>>& parts)
    {
        // m_files numbers the files, so each call writes a new one.
        const fs::path path = m_dir / ("sound" + std::to_string(m_files++) + ".raw");
        std::ofstream out(path, std::ios::binary);
        // Each part comes from its own new Synth, so it starts at phase 0 whatever the part before
        // it left. Its samples are written little-endian, two bytes each.
        for (const auto& [params, seconds] : parts) {
            tvx::Synth synth;
            std::string error;
            synth.Start(*synth.Create(params, error), tvx::kUntilStopped);
            // Truncated to whole samples: 0.5 s gives 24000 samples.
            std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 48000));
            synth.Render(samples.data(), static_cast<int>(samples.size()));
            for (std::int16_t s : samples) {
                const auto u = static_cast<std::uint16_t>(s);
                out.put(static_cast<char>(u & 0xFF)).put(static_cast<char>(u >> 8));
            }
        }
        return path;
    }

    static tvx::PeriodicParams Wave(tvx::Waveform waveform, std::uint32_t magnitude, std::uint32_t period,
                                    std::int32_t offset = 0)
    {
        auto p = Engine(period);
        p.waveform = waveform;
        p.magnitude = magnitude;
        p.offset = offset;
        return p;
    }

    int m_files = 0;
};

TEST_F(AnalyseSoundTest, FundamentalAndLevel)
{
    using tvx::Waveform;
    struct Case {
        tvx::PeriodicParams params;
        double hz;  // 0: none
        double rms;
    };
    // The level grows with the magnitude: a sine of 5000 reads 0.259 and one of 10000 reads 0.518.
    // At magnitude 0 the tool prints "fundamental=none", and hz keeps its starting value of 0.
    const Case cases[] = {
        {Wave(Waveform::Sine, 5000, 50000), 20, 0.259},
        {Wave(Waveform::Square, 5000, 3000), 1e6 / 3000, 0.366},
        {Wave(Waveform::Triangle, 5000, 7000, 3000), 1e6 / 7000, 0.305},  // the offset is no period
        {Wave(Waveform::SawtoothDown, 10000, 1010), 1e6 / 1010, 0.423},
        {Wave(Waveform::Sine, 10000, 95000), 1e6 / 95000, 0.518},
        {Wave(Waveform::Sine, 0, 50000), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tvx::WaveformName(c.params.waveform)) + " " + std::to_string(c.params.period));
        const Analysis analysis = RunAnalyser(Write({{c.params, 1.0}}).string());
        ASSERT_EQ(analysis.status, 0);
        double hz = 0, rms = -1;
        if (std::sscanf(analysis.out.c_str(), "fundamental=%lf rms=%lf", &hz, &rms) != 2) {
            EXPECT_EQ(std::sscanf(analysis.out.c_str(), "fundamental=none rms=%lf", &rms), 1) << analysis.out;
        }
        // The tolerance is 0.5% of the expected frequency. For the silent case it is 0, which the
        // hz of 0 set above meets.
        EXPECT_NEAR(hz, c.hz, c.hz * 0.005) << analysis.out;
        EXPECT_NEAR(rms, c.rms, 0.0015) << analysis.out;
    }
}

TEST_F(AnalyseSoundTest, FromAndToChooseTheStretch)
{
    using tvx::Waveform;
    // One second of 50 Hz at magnitude 5000, then half a second of 250 Hz at 2500, which reads as
    // half the level. The bounds 0.99 and 1.01 keep each reading away from the seam between them.
    const std::string file = Write({{Wave(Waveform::Sine, 5000, 20000), 1.0}, {Wave(Waveform::Sine, 2500, 4000), 0.5}})
                                 .string();
    EXPECT_EQ(RunAnalyser(file + " --to 0.99").out, "fundamental=50.00 rms=0.259\n");
    EXPECT_EQ(RunAnalyser(file + " --from 1.01").out, "fundamental=250.00 rms=0.129\n");
    // Read as 24 kHz, the same samples last twice as long and sound an octave lower. So 2.02 s is
    // the 1.01 s mark at 48 kHz, and 250 Hz reads as 125.
    EXPECT_EQ(RunAnalyser(file + " --from 2.02 --rate 24000").out, "fundamental=125.00 rms=0.129\n");
}

TEST_F(AnalyseSoundTest, UnusableInputIsAnError)
{
    const std::string file = Write({{Wave(tvx::Waveform::Sine, 5000, 20000), 0.5}}).string();
    // A missing file, a start past the half-second end, a start after the end, and a rate of zero.
    // Each must exit with status 2 and print nothing on stdout.
    for (const std::string& arguments :
         {(m_dir / "missing.raw").string(), file + " --from 0.6", file + " --from 0.3 --to 0.2", file + " --rate 0"}) {
        const Analysis analysis = RunAnalyser(arguments);
        EXPECT_EQ(analysis.status, 2) << arguments;
        EXPECT_EQ(analysis.out, "") << arguments;
    }
}

}  // namespace
