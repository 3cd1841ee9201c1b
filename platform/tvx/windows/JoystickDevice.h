#pragma once
// A real joystick, wheel or gamepad with force feedback (kind 3) on Windows. Its input is read
// through SDL (SdlJoystickInput); its forces go out through DirectInput 8 when it is a DirectInput
// force-feedback device with periodic effects, and onto the two motors of an XInput pad
// (RumbleMapping.h, docs/rumble.md) when it is one. A device with only constant force is a
// ConstantForceDevice. What every system does with the effects, the motors and the device's
// return is JoystickFront's; this is the DirectInput and XInput calls beneath.

#include "tvx/joystick/JoystickFront.h"
#include "tvx/joystick/JoystickOpen.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/windows/DirectInputForce.h"
#include "tvx/windows/JoystickMatch.h"
#include "tvx/windows/SystemInputApis.h"
#include "tvx/windows/XInputPad.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace tvx {

class JoystickDevice final : public JoystickFront, private SdlJoystickInput::Listener {
public:
    // Opens SDL joystick `index`, or with -1 the first that has force feedback; null, with the
    // reason in `why`, when there is none or it has no force feedback. `forced` is the path
    // TVX_FEEDBACK asks for, `throttle` the control read as the throttle (TVX_THROTTLE).
    static std::unique_ptr<DeviceBackend> Open(int index, std::optional<FeedbackPath> forced, Clock clock,
                                                std::string& why, const ThrottleChoice& throttle = {},
                                                std::shared_ptr<InputApis> apis = SystemInputApis());
    ~JoystickDevice() override;

    std::string Name() const override { return m_input.ProductName(); }
    IDirectInputDevice2* DirectInputDevice() override { return &m_input; }
    void ChooseThrottle(const ThrottleChoice& wanted) { m_input.ChooseThrottle(wanted); }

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

    void OnPolled() override { Polled(); }
    void OnLost() override { Lost(); }
    void OnReopened() override { Back(); }

    bool Attached() const override;
    bool ForceOpen() const override { return m_force != nullptr; }
    bool PlaysConstant() const override;
    std::optional<EffectId> NewEffect(const EffectParams& params, std::string& error) override;
    bool RunEffect(EffectId id, std::uint32_t iterations, std::string& error) override;
    bool HaltEffect(EffectId id, std::string& error) override;
    Changed ReshapeEffect(EffectId id, const EffectParams& params, std::string& error) override;
    void EraseEffect(EffectId id) override;
    bool ForceLost() const override { return m_force && m_force->Lost(); }
    Sent SendMotors(RumbleLevels levels, std::uint32_t ms, std::string& error) override;
    void Forget() override;
    bool Reacquire(std::string& error) override;

    SdlJoystickInput m_input;
    std::shared_ptr<InputApis> m_apis;
    std::optional<FeedbackPath> m_forced;
    std::unique_ptr<DirectInputForce> m_force;  // the periodic path's device, while it is there
    std::optional<XInputPad> m_pad;             // the rumble path's pad, while it is there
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
