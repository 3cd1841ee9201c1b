#pragma once
// A real joystick or gamepad with force feedback (kind 3), through SDL. Effects play on its
// haptic device when it has periodic effects of its own; a gamepad that can only rumble has
// them mapped onto its two motors (RumbleMapping.h). The joystick interface is an
// SdlJoystickInput; when the device is unplugged and comes back, the effects that were playing
// are uploaded and started again. docs/rumble.md says what is sent and why.

#include "tvx/DeviceBackend.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/linux/RevLights.h"
#include "tvx/synth/JoystickEffects.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/synth/StopAfterSettle.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace tvx {

// "what: " and SDL's last error.
std::string SdlError(const std::string& what);

// What SDL is given for `params` on a haptic device with `hapticFeatures`.
SDL_HapticEffect HapticEffectFor(const EffectParams& params, unsigned int hapticFeatures);

// How long a rumble lasts unless re-sent, and how often it is re-sent while it plays.
inline constexpr std::uint32_t kRumbleMs = 1000;
inline constexpr std::uint64_t kRumbleRefreshMs = 500;

// The length given instead of an infinite one to a device that refuses it (the kernel's field
// is 16 bits wide); the effect is then run with an endless repeat count.
inline constexpr Uint32 kLongestFiniteMs = 0x7FFF;

class JoystickDevice final : public DeviceBackend, private SdlJoystickInput::Listener {
public:
    // Opens SDL joystick `index`, or with -1 the first that has force feedback; null, with the
    // reason in `why`, when there is none or it has no force feedback. `forced` is the path
    // TVX_FEEDBACK asks for, if any. A device on the constant path is a ConstantForceDevice.
    // `throttle` is the control read as the throttle (TVX_THROTTLE).
    static std::unique_ptr<DeviceBackend> Open(int index, std::optional<FeedbackPath> forced, Clock clock,
                                                std::string& why, const ThrottleChoice& throttle = {});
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

    struct Effect : JoystickEffect {
        int hapticId = -1;        // -1: not on the haptic device
        SDL_HapticEffect sent{};  // what the haptic device holds
    };

    void OnPolled() override;
    void OnLost() override;
    void OnReopened() override;

    void ReleaseHaptic();
    SDL_HapticEffect Wanted(const Effect& effect) const;  // what the device should hold
    bool Upload(Effect& effect, std::string& error);
    bool Run(Effect& effect, std::string& error);
    bool Update(Effect& effect, std::string& error);
    bool SendRumble(std::string& error);

    bool m_hapticSubsystem;  // holds a reference on SDL's haptic subsystem
    SdlJoystickInput m_input;
    Clock m_clock;
    std::optional<FeedbackPath> m_forced;
    FeedbackPath m_path;
    SDL_Haptic* m_haptic;
    unsigned int m_features;
    JoystickEffects<Effect> m_effects;
    std::optional<RumbleLevels> m_rumbleSent;  // none: unknown, send whatever is due
    std::uint64_t m_rumbleSentMs = 0;
    bool m_refreshFailed = false;  // reported once until a refresh succeeds
    bool m_finiteOnly = false;     // the device refused an infinite length once
    StopAfterSettle m_settle;      // the last in-place update, which a stop must not follow at once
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
