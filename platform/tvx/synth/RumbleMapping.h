#pragma once
// How a periodic effect drives the two motors of a gamepad that can only rumble. The magnitude
// sets the strength; the frequency moves it from the low-frequency (heavy) motor at idle to the
// high-frequency (light) motor as the engine revs, so the rumble still quickens. The table of
// values is in docs/rumble.md.

#include "tvx/EffectParams.h"

#include <cstdint>

namespace tvx {

struct RumbleLevels {
    std::uint16_t low = 0;   // the low-frequency motor, 0..0xFFFF
    std::uint16_t high = 0;  // the high-frequency motor, 0..0xFFFF

    bool operator==(const RumbleLevels&) const = default;
};

// Periods in µs at and beyond which all the strength is on one motor.
inline constexpr std::uint32_t kLowMotorPeriod = 50000;  // 20 Hz, the engine at idle
inline constexpr std::uint32_t kHighMotorPeriod = 3000;  // 333 Hz

// Only magnitude and period count: a motor has no waveform, phase or offset.
RumbleLevels RumbleFor(const PeriodicParams& params);

// Effects playing together add up, each motor saturating at 0xFFFF.
RumbleLevels Combine(RumbleLevels a, RumbleLevels b);

}  // namespace tvx
