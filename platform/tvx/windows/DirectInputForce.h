#pragma once
// A force-feedback device opened through DirectInput 8 for Zorbo's effects: exclusive access in
// the background, so that the effects play whichever window has the focus, and acquired.
//
// An effect is created once and downloaded. A change is sent in place with SetParameters: the
// type-specific block for magnitude, period, offset or phase, the duration and the envelope only
// when they changed, and never with DIEP_START (a playing effect is not restarted). At the end an
// effect is stopped, unloaded and released, and the device unacquired and released. Effects push
// along the X axis (a wheel's steering), so that the vibration does not move the throttle.
//
// A call answered with DIERR_INPUTLOST or DIERR_NOTACQUIRED is made again once after acquiring
// the device anew (Windows takes acquisition away, across a sleep for one); when that fails too the
// device counts as lost until it is opened again. Gain and autocentre are never set: they stay as
// the user set them in the device's control panel.

#include "tvx/EffectParams.h"
#include "tvx/windows/DirectInputDevices.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tvx {

struct InputApis;

// Start's iteration count for "until stopped" (DirectInput's INFINITE).
inline constexpr std::uint32_t kPlayForever = 0xFFFFFFFF;

class DirectInputForce {
public:
    using EffectId = int;

    // Opens `device`; null, with the reason in `error`, when it cannot be had for force feedback.
    static std::unique_ptr<DirectInputForce> Open(std::shared_ptr<InputApis> apis, const ForceDeviceInfo& device,
                                                  std::string& error);
    ~DirectInputForce();
    DirectInputForce(const DirectInputForce&) = delete;
    DirectInputForce& operator=(const DirectInputForce&) = delete;

    const ForceDeviceInfo& Device() const;

    // Creates and downloads an effect, not playing. A periodic effect gets its waveform's effect,
    // or the first periodic one the device has.
    std::optional<EffectId> Create(const EffectParams& params, std::string& error);
    // From its start, `iterations` times, or until stopped with kPlayForever.
    bool Start(EffectId effect, std::uint32_t iterations, std::string& error);
    // `params` of the same type as at Create; only what changed is sent.
    bool Change(EffectId effect, const EffectParams& params, std::string& error);
    bool Stop(EffectId effect, std::string& error);
    // Stopped, unloaded and released; the id is not used again.
    void Release(EffectId effect);

    // The device went away under a call (see above).
    bool Lost() const;

private:
    struct Impl;
    explicit DirectInputForce(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tvx
