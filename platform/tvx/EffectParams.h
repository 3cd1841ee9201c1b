#pragma once
// The library's own description of effects: what a project file defines and what a device is
// asked to play. Units are the file's: levels 0..10000, times and periods in microseconds.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tvx {

enum class Waveform { Sine, Square, Triangle, SawtoothUp, SawtoothDown };

// A duration that lasts until the effect is stopped.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

struct Envelope {
    std::uint32_t attackLevel = 0;  // 0..10000, the level the effect starts from
    std::uint32_t attackTime = 0;   // µs to reach the full magnitude
    std::uint32_t fadeLevel = 0;    // 0..10000, the level the effect ends at
    std::uint32_t fadeTime = 0;     // µs of fading before the end

    bool operator==(const Envelope&) const = default;
};

struct PeriodicParams {
    Waveform waveform = Waveform::Sine;
    std::uint32_t magnitude = 0;     // 0..10000
    std::int32_t offset = 0;         // -10000..10000
    std::uint32_t phase = 0;         // 0..35999, hundredths of a degree
    std::uint32_t period = 50000;    // µs
    std::uint32_t duration = kInfinite;  // µs, or kInfinite
    std::optional<Envelope> envelope;

    bool operator==(const PeriodicParams&) const = default;
};

struct ConstantParams {
    std::int32_t magnitude = 0;          // -10000..10000
    std::uint32_t duration = kInfinite;  // µs, or kInfinite
    std::optional<Envelope> envelope;

    bool operator==(const ConstantParams&) const = default;
};

using EffectParams = std::variant<PeriodicParams, ConstantParams>;

struct CompoundDefinition {
    std::string name;
    std::vector<EffectParams> effects;  // in file order; never empty
};

struct ProjectDefinition {
    std::vector<CompoundDefinition> compounds;  // ordered by name; names unique

    const CompoundDefinition* Find(const std::string& name) const;
};

const char* WaveformName(Waveform waveform);

}  // namespace tvx
