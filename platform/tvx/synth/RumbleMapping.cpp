#include "tvx/synth/RumbleMapping.h"

#include <algorithm>
#include <cmath>

namespace tvx {

RumbleLevels RumbleFor(const PeriodicParams& params)
{
    const std::uint32_t magnitude = std::min<std::uint32_t>(params.magnitude, 10000);
    const std::uint32_t strength = (magnitude * 0xFFFFu + 5000) / 10000;
    const std::uint32_t period = std::clamp(params.period, kHighMotorPeriod, kLowMotorPeriod);
    // On a logarithmic frequency scale, as pitch is heard and vibration felt: the engine's own
    // range (20..70 Hz) then takes almost half of the way.
    const double share = std::log(static_cast<double>(kLowMotorPeriod) / period) /
                         std::log(static_cast<double>(kLowMotorPeriod) / kHighMotorPeriod);
    const auto high = static_cast<std::uint32_t>(std::lround(strength * share));
    return {static_cast<std::uint16_t>(strength - high), static_cast<std::uint16_t>(high)};
}

RumbleLevels Combine(RumbleLevels a, RumbleLevels b)
{
    auto add = [](std::uint16_t x, std::uint16_t y) {
        return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{x} + y, 0xFFFF));
    };
    return {add(a.low, b.low), add(a.high, b.high)};
}

}  // namespace tvx
