#pragma once
// What the library asks of a device: the interface every device kind (simulated, joystick,
// emulated mouse) implements. The library checks handles, indices and ranges before it calls
// a backend, so a backend may assume:
//  - every handle it is given came from its own CreateEffect and has not been destroyed;
//  - ChangeEffect gets parameters of the same type (periodic or constant) as CreateEffect did;
//  - parameters are within the ranges of EffectParams.h.
// In return a backend:
//  - uploads an effect in CreateEffect without playing it, or says why it could not;
//  - plays it from its start in StartEffect, `iterations` times its duration, or until stopped
//    when iterations is kUntilStopped; starting a playing effect restarts it;
//  - applies ChangeEffect at once to a playing effect, without restarting it;
//  - stops in StopEffect (harmless when not playing) and ends play in DestroyEffect;
//  - releases every effect still uploaded when it is destroyed;
//  - never throws; a failure is a false result with a one-line reason.

#include "dinput/DirectInput.h"
#include "tvx/EffectParams.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tvx {

using EffectHandle = int;

inline constexpr std::uint32_t kUntilStopped = 0x80000000;

// When a play of `iterations` times `params`' duration that starts at `nowMs` ends, in ms; none
// for a play until stopped.
inline std::optional<std::uint64_t> PlayEndMs(const EffectParams& params, std::uint32_t iterations, std::uint64_t nowMs)
{
    const std::uint32_t duration = std::visit([](const auto& p) { return p.duration; }, params);
    if (duration == kInfinite || iterations >= kUntilStopped)
        return std::nullopt;
    return nowMs + (std::uint64_t{iterations} * duration + 999) / 1000;
}

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    virtual int Kind() const = 0;
    virtual std::string Name() const = 0;

    // The joystick interface of a kind-3 device; null for devices that have none.
    virtual IDirectInputDevice2* DirectInputDevice() { return nullptr; }

    virtual std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) = 0;
    virtual bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) = 0;
    virtual void StopEffect(EffectHandle effect) = 0;
    virtual bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) = 0;
    virtual void DestroyEffect(EffectHandle effect) = 0;

    // The tachometer's angle, for a device with rev lights to show while it plays; the redline
    // at `redline` degrees. Devices without lights ignore it.
    virtual void ShowRevs(int angle, int redline) { (void)angle, (void)redline; }
};

}  // namespace tvx
