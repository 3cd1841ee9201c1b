#pragma once
// A real joystick or gamepad with force feedback (kind 3), through SDL. Effects play on its
// haptic device when it has periodic effects of its own; a gamepad that can only rumble has
// them mapped onto its two motors (RumbleMapping.h). The joystick interface is an
// SdlJoystickInput. What every system does with the effects, the motors and the device's return
// is JoystickFront's; this is the SDL haptic and rumble calls beneath, and the wheel's rev lights.

#include "tvx/joystick/JoystickFront.h"
#include "tvx/joystick/JoystickOpen.h"
#include "tvx/linux/RevLights.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/synth/StopAfterSettle.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tvx {

// What SDL is given for `params` on a haptic device with `hapticFeatures`.
SDL_HapticEffect HapticEffectFor(const EffectParams& params, unsigned int hapticFeatures);

// How long a rumble lasts unless re-sent, and how often it is re-sent while it plays.
inline constexpr std::uint32_t kRumbleMs = 1000;
inline constexpr std::uint64_t kRumbleRefreshMs = 500;

// The length given instead of an infinite one to a device that refuses it (the kernel's field
// is 16 bits wide); the effect is then run with an endless repeat count.
inline constexpr Uint32 kLongestFiniteMs = 0x7FFF;

class JoystickDevice final : public JoystickFront, private SdlJoystickInput::Listener {
public:
    // Opens SDL joystick `index`, or with -1 the first that has force feedback; null, with the
    // reason in `why`, when there is none or it has no force feedback. `forced` is the path
    // TVX_FEEDBACK asks for, if any. A device on the constant path is a ConstantForceDevice.
    // `throttle` is the control read as the throttle (TVX_THROTTLE).
    static std::unique_ptr<DeviceBackend> Open(int index, std::optional<FeedbackPath> forced, Clock clock,
                                                std::string& why, const ThrottleChoice& throttle = {});
    ~JoystickDevice() override;

    std::string Name() const override { return m_input.ProductName(); }
    IDirectInputDevice2* DirectInputDevice() override { return &m_input; }
    void ChooseThrottle(const ThrottleChoice& wanted) { m_input.ChooseThrottle(wanted); }
    void ShowRevs(int angle, int redline) override;

    // What a joystick offers and how it is played, found when it is opened.
    struct Feedback {
        FeedbackFacts facts;
        FeedbackDecision decision;
        SDL_Haptic* haptic = nullptr;  // open on the haptic path only
    };
    // Probes an open joystick; the caller owns `haptic` when it is set (on the periodic and the
    // constant path).
    static Feedback Probe(SDL_Joystick* joystick, std::optional<FeedbackPath> forced);

private:
    JoystickDevice(SDL_Joystick* joystick, Feedback feedback, Clock clock);

    void OnPolled() override { Polled(); }
    void OnLost() override { Lost(); }
    void OnReopened() override { Back(); }

    bool Attached() const override;
    bool ForceOpen() const override { return m_haptic != nullptr; }
    bool PlaysConstant() const override { return (m_features & SDL_HAPTIC_CONSTANT) != 0; }
    std::optional<EffectId> NewEffect(const EffectParams& params, std::string& error) override;
    bool RunEffect(EffectId id, std::uint32_t iterations, std::string& error) override;
    bool HaltEffect(EffectId id, std::string& error) override;
    Changed ReshapeEffect(EffectId id, const EffectParams& params, std::string& error) override;
    void EraseEffect(EffectId id) override;
    Sent SendMotors(RumbleLevels levels, std::uint32_t ms, std::string& error) override;
    void Forget() override;
    void Returned() override;
    bool Reacquire(std::string& error) override;
    void PlayingChanged(bool playing) override { m_revLights.Follow(playing); }

    void ReleaseHaptic();
    SDL_HapticEffect Wanted(const EffectParams& params) const;  // what the device should hold

    bool m_hapticSubsystem;  // holds a reference on SDL's haptic subsystem
    SdlJoystickInput m_input;
    std::optional<FeedbackPath> m_forced;
    SDL_Haptic* m_haptic;
    unsigned int m_features;
    std::map<EffectId, SDL_HapticEffect> m_sent;  // what the haptic device holds
    bool m_finiteOnly = false;  // the device refused an infinite length once
    StopAfterSettle m_settle;   // the last in-place update, which a stop must not follow at once
    JoystickRevLights m_revLights;
};

// The program's joystick device, on SDL's clock, its throttle read from `throttle`: see
// JoystickDevice::Open.
std::unique_ptr<DeviceBackend> OpenJoystickDevice(int index, std::optional<FeedbackPath> forced, std::string& why,
                                                  const ThrottleChoice& throttle = {});

// Without udevd running, SDL's udev enumeration finds no joystick and sees no hot-plug; then
// SDL is told to watch /dev/input itself. Call before SDL's joystick subsystem starts.
void WatchDevicesWithoutUdev();

}  // namespace tvx
