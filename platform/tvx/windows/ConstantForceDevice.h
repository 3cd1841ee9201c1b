#pragma once
// A joystick or wheel with only constant force (kind 3) on Windows: Zorbo synthesises the
// engine itself (ConstantLevels) and plays it as one DirectInput constant-force effect, whose
// magnitude a thread of the device's own sets in place every ConstantLevels::kIntervalUs.
//
// The program's thread never waits on that thread or on the device to start, stop or change an
// effect: those reach the synthesiser through its atomics. The device and its one effect are
// shared under m_deviceLock, which the update thread holds for one update at a time; creating the
// effect, releasing it and losing the device happen on the program's thread under it.
//
// When nothing plays the level goes to 0, and only once the driver has had time to pass it on
// (StopAfterSettle) is the effect stopped; the last DestroyEffect and the destructor do the same
// before it is released. Gain and autocentre stay as the user set them.

#include "tvx/DeviceBackend.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/synth/ConstantLevels.h"
#include "tvx/synth/StopAfterSettle.h"
#include "tvx/windows/DeviceReturn.h"
#include "tvx/windows/DirectInputForce.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tvx {

class ConstantForceDevice final : public DeviceBackend, private SdlJoystickInput::Listener {
public:
    // Takes over the open `joystick` and its DirectInput device `force`, which has constant
    // force. `forced` is TVX_FEEDBACK's path, for probing the device again when it comes back.
    ConstantForceDevice(SDL_Joystick* joystick, std::unique_ptr<DirectInputForce> force,
                        std::optional<FeedbackPath> forced, Clock clock, std::shared_ptr<InputApis> apis);
    ~ConstantForceDevice() override;
    ConstantForceDevice(const ConstantForceDevice&) = delete;
    ConstantForceDevice& operator=(const ConstantForceDevice&) = delete;

    int Kind() const override { return 3; }
    std::string Name() const override { return m_input.ProductName(); }
    IDirectInputDevice2* DirectInputDevice() override { return &m_input; }
    void ChooseThrottle(const ThrottleChoice& wanted) { m_input.ChooseThrottle(wanted); }

    // Periodic effects only, as on Linux. Start, Stop and Change always succeed; a device that
    // fails an update is reported once, from the program's thread.
    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;

private:
    void OnPolled() override;
    void OnLost() override;
    void OnReopened() override;

    void Publish();  // tells the update thread whether anything plays; reports its faults
    void UpdateThread();
    bool Reconnect(std::string& error);

    // Under m_deviceLock.
    bool Place(std::string& error);  // the effect onto the device, at level 0
    void Push(std::int16_t level);   // the level, and the effect started if it was not
    void Quiet();                    // level 0, given time to arrive, then stopped
    void Remove();                   // quiet, then released
    void Fault(const std::string& error);

    SdlJoystickInput m_input;
    std::shared_ptr<InputApis> m_apis;
    std::optional<FeedbackPath> m_forced;
    ConstantLevels m_levels;
    int m_effectCount = 0;  // program thread only
    DeviceReturn m_return;  // program thread only

    std::mutex m_deviceLock;
    std::unique_ptr<DirectInputForce> m_force;
    std::optional<DirectInputForce::EffectId> m_effect;
    bool m_running = false;     // the device's effect plays
    std::int16_t m_level = 0;   // its level, in ConstantLevels' units
    StopAfterSettle m_settle;
    bool m_failing = false;     // the last update failed; said once

    std::mutex m_stateLock;
    std::condition_variable m_wake;
    bool m_playing = false;  // something plays: the update thread runs
    bool m_quit = false;
    std::string m_fault;     // from the update thread, for the program's thread to report

    std::thread m_thread;  // last: starts once everything above is ready
};

}  // namespace tvx
