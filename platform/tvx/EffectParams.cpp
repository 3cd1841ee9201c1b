/*
 * Looks up compound effects by name and gives each waveform its text name.
 */
#include "tvx/EffectParams.h"

#include <algorithm>

namespace tvx {

const CompoundDefinition* ProjectDefinition::Find(const std::string& name) const {
    const auto it = std::find_if(compounds.begin(), compounds.end(),
                                 [&](const CompoundDefinition& compound) { return compound.name == name; });
    // A linear search that returns the first match, or null when no compound has the name.
    return it == compounds.end() ? nullptr : &*it;
}

const char* WaveformName(Waveform waveform) {
    switch (waveform) {
        case Waveform::Sine: return "sine";
        case Waveform::Square: return "square";
        case Waveform::Triangle: return "triangle";
        case Waveform::SawtoothUp: return "sawtooth-up";
        case Waveform::SawtoothDown: return "sawtooth-down";
    }
    // Reached only for a value outside the listed waveforms.
    return "unknown";
}

}  // namespace tvx
