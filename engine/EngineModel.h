#pragma once
// The engine model's arithmetic: the period curves, the rate-limited rev step, the gauge target
// and the frequency line. Free functions on values; EngineTick wires them to the dialog.

#include "win/WinTypes.h"

#include <optional>
#include <string>

namespace engine {

// Before start-up has read the "Engine" effect, and when it cannot, the engine runs from these:
// an unknown device kind, the idle period (20 Hz) and the magnitude the slider's starting
// position stands for.
inline constexpr int kNoDeviceKind = 0;
inline constexpr DWORD kIdlePeriod = 50000;
inline constexpr int kInitialSliderPos = 100;
// The engine-size slider's position times this is the effect's magnitude.
inline constexpr DWORD kMagnitudePerSliderStep = 20;
inline constexpr DWORD kInitialMagnitude = kInitialSliderPos * kMagnitudePerSliderStep;

inline constexpr int kMaxRise = 15;  // per rev step
inline constexpr int kMaxFall = 5;

// The throttle as the model reads it: 0..100. A pointer off the primary screen can give values
// outside, which would reach square roots of negative numbers and periods that wrap.
int ModelThrottle(int throttle);

// Periods in microseconds for a level V in 0..100 (other values are clamped first).
DWORD FallingPeriod(int deviceKind, int level);
DWORD RisingPeriod(int deviceKind, int level);

struct RevStep {
    int throttle;                 // the throttle after the rate limit
    bool limited;                 // the rate limit cut the step: store `throttle` back
    int level;                    // the new engine level
    std::optional<DWORD> period;  // the new period, when the level moved
};

// One rev step from level `level` toward `throttle`: a fall follows at most kMaxFall, a rise of
// more than one follows at most kMaxRise, a rise of one is ignored.
RevStep StepRevs(int deviceKind, int throttle, int level);

// The angle the gauge aims at for a throttle: 18 at 0, 140 at 100.
int GaugeTarget(int throttle);

// "Period = <ms>, Freq = <Hz>"; a period of 0 shows both as 0.
std::string FrequencyText(DWORD period);

}  // namespace engine
