/*
 * Turns a throttle reading into the engine's vibration. Every input is clamped to 0..100 first.
 * StepRevs moves the engine level toward the throttle by a limited amount and picks the falling or
 * rising period curve for the new level. Every function here is pure, so the caller keeps the
 * level and period between ticks.
 */
#include "engine/EngineModel.h"

#include "tvx/DeviceKind.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

int ModelThrottle(int throttle)
{
    return std::clamp(throttle, 0, 100);
}

DWORD FallingPeriod(int deviceKind, int level)
{
    int v = ModelThrottle(level);
    // Both curves give 50000 (20 Hz) at level 0. At 100 the mouse curve gives 3000 and the other
    // gives 200000000 / 14000 = 14285.
    if (deviceKind == TAV_DEVICE_MOUSE)
        return static_cast<DWORD>(50000 - 470 * v);
    return static_cast<DWORD>(200000000 / (v * v + 4000));
}

DWORD RisingPeriod(int deviceKind, int level)
{
    double s = std::sqrt(static_cast<double>(ModelThrottle(level)));
    if (deviceKind == TAV_DEVICE_MOUSE)
        return static_cast<DWORD>(static_cast<int>((10.0 - s) * 50.0 + s * 3.0) * 100);
    return static_cast<DWORD>(static_cast<int>(200000.0 / (s + 4.0)));
}

RevStep StepRevs(int deviceKind, int throttle, int level)
{
    RevStep step{ModelThrottle(throttle), false, level, std::nullopt};
    int& t = step.throttle;
    if (t < step.level) {
        if (step.level - t > kMaxFall) {
            t = step.level - kMaxFall;
            step.limited = true;
        }
        step.period = FallingPeriod(deviceKind, t);
        step.level = t;
    }
    // After a fall the level already equals t, so this branch only runs when there was no fall.
    // Level 50 with throttle 80 is cut to 65 and marked limited; throttle 51 leaves the period
    // empty.
    if (t > step.level + 1) {
        if (t - step.level > kMaxRise) {
            t = step.level + kMaxRise;
            step.limited = true;
        }
        step.period = RisingPeriod(deviceKind, t);
        step.level = t;
    }
    return step;
}

int GaugeTarget(int throttle)
{
    return static_cast<int>((ModelThrottle(throttle) + 15) * 1.2173913043478262);
}

std::string FrequencyText(DWORD period)
{
    char text[64];
    // With a period of 50000 microseconds the line reads "Period = 50, Freq = 20".
    DWORD hertz = period == 0 ? 0 : 1000000 / period;
    std::snprintf(text, sizeof text, "Period = %u, Freq = %u", period / 1000, hertz);
    return text;
}

}  // namespace engine
