#pragma once
// A joystick or wheel that plays only constant force (kind 3): Zorbo synthesises the effects
// itself (ConstantLevels) and plays them as one constant-force effect on the haptic device,
// whose level a thread of the device's own updates in place every ConstantLevels::kIntervalUs.
//
// The program's thread never waits on that thread or on the device to start, stop or change
// an effect: those reach the synthesiser through its atomics, and whether anything plays
// through a flag under a mutex that neither thread holds across a device call. Uploading the
// one effect (at the first CreateEffect, and when an unplugged device comes back), erasing it
// and losing the device happen on the program's thread under the device lock, which the update
// thread holds for one update at a time.
//
// When nothing plays any more the update thread sets the level to 0, waits until the driver has
// sent it (StopAfterSettle) and then stops the effect; the last DestroyEffect and the destructor
// do the same before erasing it. Gain and autocentre
// are left as the user set them. The wheel's rev lights, if it has any, follow the gauge while
// the engine plays, as on the periodic path.

#include "tvx/DeviceBackend.h"
#include "tvx/synth/ConstantLevels.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/linux/RevLights.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/synth/StopAfterSettle.h"

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tvx {

class ConstantForceDevice final : public DeviceBackend, private SdlJoystickInput::Listener {
public:
    // Takes over the open `joystick` and its open `haptic` device, which has constant force.
    // `forced` is TVX_FEEDBACK's path, for probing the device again when it comes back.
    ConstantForceDevice(SDL_Joystick* joystick, SDL_Haptic* haptic, std::optional<FeedbackPath> forced, Clock clock);
    ~ConstantForceDevice() override;
    ConstantForceDevice(const ConstantForceDevice&) = delete;
    ConstantForceDevice& operator=(const ConstantForceDevice&) = delete;

    int Kind() const override { return 3; }
    // The control read as the throttle (TVX_THROTTLE); the Y axis unless told otherwise.
    void ChooseThrottle(const ThrottleChoice& wanted) { m_input.ChooseThrottle(wanted); }
    std::string Name() const override { return m_input.ProductName(); }
    IDirectInputDevice2* DirectInputDevice() override { return &m_input; }

    // Periodic effects only: a constant effect of the program's would be a steady push, which
    // the engine never asks for. Start, Stop and Change always succeed; a device that fails an
    // update is reported once, from the program's thread.
    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;
    void ShowRevs(int angle, int redline) override;

private:
    void OnPolled() override;
    void OnLost() override;
    void OnReopened() override;

    void Publish();  // tells the update thread whether anything plays
    void UpdateLoop();

    // Under m_deviceLock.
    bool Upload(std::string& error);
    void Send(Sint16 level);
    void Silence();
    void Erase();
    void Fail(const char* what);  // right after the failed call: reads its errno and SDL's error

    bool m_hapticSubsystem;  // holds a reference on SDL's haptic subsystem
    SdlJoystickInput m_input;
    std::optional<FeedbackPath> m_forced;
    ConstantLevels m_levels;
    int m_effectCount = 0;  // program thread only
    bool m_published = false;  // whether anything plays, as last told: program thread only
    JoystickRevLights m_revLights;  // program thread only

    std::mutex m_deviceLock;
    SDL_Haptic* m_haptic;
    int m_hapticId = -1;
    bool m_running = false;     // the device's effect plays
    Sint16 m_sent = 0;          // its level
    StopAfterSettle m_settle;   // when the level was last sent
    bool m_finiteOnly = false;  // the device refused an infinite length
    bool m_failing = false;     // the last call on the device failed; said once

    std::mutex m_stateLock;
    std::condition_variable m_wake;
    bool m_playing = false;  // something plays: the update thread runs
    bool m_quit = false;
    std::string m_fault;  // from the update thread, for the program's thread to report

    std::thread m_thread;  // last: starts once everything above is ready
};

}  // namespace tvx
