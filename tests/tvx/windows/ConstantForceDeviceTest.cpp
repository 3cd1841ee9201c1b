// A wheel with only constant force on Windows: the engine streamed as one DirectInput constant
// force, changed in place from the device's own thread, at level 0 before every stop, and
// released at the end. Real time: the stream runs at its own pace.

#include "FakeInput.h"
#include "tvx/windows/JoystickDevice.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <thread>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace tvx {
namespace {

class ConstantForceDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        input.AddDevice(TestDevice("Plain Wheel", 0x046d, 0xc29b, kForceConstant));
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_WHEEL;
        desc.naxes = 2;
        desc.vendor_id = 0x046d;
        desc.product_id = 0xc29b;
        desc.name = "Plain Wheel";
        ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
        std::string why;
        device = JoystickDevice::Open(0, std::nullopt, [] { return std::uint64_t{0}; }, why, {}, input.Apis());
        ASSERT_TRUE(device) << why;
        input.ClearCalls();
    }
    void TearDown() override
    {
        device.reset();
        SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        EXPECT_EQ(input.LiveReferences(), 0);
    }

    // Waits, for a second at most, until `line` has been called.
    bool WaitFor(const std::string& line) const
    {
        for (int i = 0; i < 200; ++i) {
            const std::vector<std::string> calls = input.Calls();
            if (std::find(calls.begin(), calls.end(), line) != calls.end())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Plays the engine until several levels have gone out.
    EffectHandle PlayEngine()
    {
        PeriodicParams engine;
        engine.magnitude = 8000;
        engine.period = 20000;
        std::string error;
        std::optional<EffectHandle> effect = device->CreateEffect(engine, error);
        EXPECT_TRUE(effect && device->StartEffect(*effect, kUntilStopped, error)) << error;
        EXPECT_TRUE(WaitFor("Start 1 infinite"));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return effect.value_or(0);
    }

    // Every SetParameters sends the magnitude only; the last one before the first stop sends 0.
    void ExpectInPlaceAndSilentBeforeStop() const
    {
        const std::vector<std::string> calls = input.Calls();
        const auto stop = std::find(calls.begin(), calls.end(), "Stop 1");
        ASSERT_NE(stop, calls.end());
        std::vector<std::string> levels;
        for (auto it = calls.begin(); it != stop; ++it)
            if (it->rfind("SetParameters", 0) == 0)
                levels.push_back(*it);
        ASSERT_GE(levels.size(), 3u);
        for (const std::string& level : levels)
            EXPECT_THAT(level, StartsWith("SetParameters 1 typespecific magnitude="));
        EXPECT_EQ(levels.back(), "SetParameters 1 typespecific magnitude=0");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Start 1 infinite"), 1);
        EXPECT_EQ(input.Calls("CreateEffect").size(), 1u);
    }

    FakeInput input;
    std::unique_ptr<DeviceBackend> device;
};

TEST_F(ConstantForceDeviceTest, TheEngineStreamsAsOneConstantForceAndGoesToZeroBeforeItStops)
{
    const EffectHandle engine = PlayEngine();
    device->StopEffect(engine);
    ASSERT_TRUE(WaitFor("Stop 1"));
    EXPECT_THAT(input.Calls("CreateEffect"), ElementsAre("CreateEffect 1 constant magnitude=0"));
    ExpectInPlaceAndSilentBeforeStop();
    device->DestroyEffect(engine);
    EXPECT_THAT(input.Calls(), Contains("Release effect 1"));
}

TEST_F(ConstantForceDeviceTest, GoingWhilePlayingSilencesStopsAndReleases)
{
    PlayEngine();
    device.reset();
    ExpectInPlaceAndSilentBeforeStop();
    const std::vector<std::string> calls = input.Calls();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(calls.end() - 6, calls.end()),
                ElementsAre("Stop 1", "Unload 1", "Release effect 1", "Unacquire", "Release device", "Release input"));
}

}  // namespace
}  // namespace tvx
