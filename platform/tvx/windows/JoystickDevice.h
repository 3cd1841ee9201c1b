#pragma once
// A real joystick, wheel or gamepad with force feedback (kind 3) on Windows. Its input is read
// through SDL (SdlJoystickInput); its forces go out through DirectInput 8 when it is a DirectInput
// force-feedback device with periodic effects, and onto the two motors of an XInput pad
// (RumbleMapping.h, docs/rumble.md) when it is one. A device with only constant force is a
// ConstantForceDevice. When the device is unplugged and comes back, it is found again and the
// effects that were playing are created and started again.

#include "tvx/DeviceBackend.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/synth/JoystickEffects.h"
#include "tvx/windows/DeviceReturn.h"
#include "tvx/windows/DirectInputForce.h"
#include "tvx/windows/JoystickMatch.h"
#include "tvx/windows/SystemInputApis.h"
#include "tvx/windows/XInputPad.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace tvx {

class JoystickDevice final : public DeviceBackend, private SdlJoystickInput::Listener {
public:
    // Opens SDL joystick `index`, or with -1 the first that has force feedback; null, with the
    // reason in `why`, when there is none or it has no force feedback. `forced` is the path
    // TVX_FEEDBACK asks for, `throttle` the control read as the throttle (TVX_THROTTLE).
    static std::unique_ptr<DeviceBackend> Open(int index, std::optional<FeedbackPath> forced, Clock clock,
                                                std::string& why, const ThrottleChoice& throttle = {},
                                                std::shared_ptr<InputApis> apis = SystemInputApis());
    ~JoystickDevice() override;

    int Kind() const override { return 3; }
    std::string Name() const override { return m_input.ProductName(); }
    IDirectInputDevice2* DirectInputDevice() override { return &m_input; }
    FeedbackPath Path() const { return m_path; }
    void ChooseThrottle(const ThrottleChoice& wanted) { m_input.ChooseThrottle(wanted); }

    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;

    // What an SDL joystick is to DirectInput and XInput, and how it plays.
    struct Feedback {
        FeedbackFacts facts;
        FeedbackDecision decision;
        std::optional<ForceDeviceInfo> device;  // its DirectInput force-feedback device
        std::optional<unsigned> xinputUser;     // its XInput pad
    };
    static Feedback Probe(SDL_Joystick* joystick, std::optional<FeedbackPath> forced, InputApis& apis);

private:
    JoystickDevice(SDL_Joystick* joystick, const Feedback& feedback, std::unique_ptr<DirectInputForce> force,
                   Clock clock, std::shared_ptr<InputApis> apis);

    struct Effect : JoystickEffect {
        std::optional<DirectInputForce::EffectId> id;  // on the device
    };

    void OnPolled() override;
    void OnLost() override;
    void OnReopened() override;

    bool Reconnect(std::string& error);  // finds the device again and restores its effects
    bool Upload(Effect& effect, std::string& error);
    bool Run(Effect& effect, std::string& error);
    bool SendRumble(std::string& error);

    SdlJoystickInput m_input;
    Clock m_clock;
    std::shared_ptr<InputApis> m_apis;
    std::optional<FeedbackPath> m_forced;
    FeedbackPath m_path;
    std::unique_ptr<DirectInputForce> m_force;  // the periodic path's device, while it is there
    std::optional<XInputPad> m_pad;             // the rumble path's pad, while it is there
    JoystickEffects<Effect> m_effects;
    std::optional<RumbleLevels> m_rumbleSent;  // none: not known, send whatever is due
    std::uint64_t m_lastRumbleMs = 0;          // of the last try at an unknown rumble
    bool m_rumbleFailed = false;               // reported once until a rumble goes out again
    DeviceReturn m_return;
};

// The program's joystick device on SDL's clock: see JoystickDevice::Open.
std::unique_ptr<DeviceBackend> OpenJoystickDevice(int index, std::optional<FeedbackPath> forced, std::string& why,
                                                  const ThrottleChoice& throttle = {});

// Keeps SDL's DirectInput driver, which takes every force-feedback device exclusively for its
// own haptics and would lock Zorbo's DirectInput out, and its RawInput driver, which only guesses
// which XInput user a pad is, from reading the joysticks; Windows.Gaming.Input and XInput read
// them instead. Hints set in the environment win. Call before SDL's joystick subsystem starts.
void PrepareSdlJoysticks();

}  // namespace tvx
