#pragma once
// The program's effects on a real joystick, as every system's joystick device keeps them: each
// effect's parameters and its play, under the handles the device hands out. A device adds to
// each effect where it is on its hardware (`Effect` derives from JoystickEffect).

#include "tvx/DeviceBackend.h"
#include "tvx/synth/RumbleMapping.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

namespace tvx {

struct JoystickEffect {
    EffectParams params;
    bool playing = false;
    std::uint32_t iterations = 0;        // of the last start
    std::optional<std::uint64_t> endMs;  // when a play of finite length ends

    // Plays from `nowMs`, `iterations` times its duration.
    void Start(std::uint32_t times, std::uint64_t nowMs);
    // Whether it still plays at `nowMs`: a finite play that has come to its end stops.
    bool StillPlaying(std::uint64_t nowMs);
};

// What the motors of a gamepad that can only rumble play at a moment.
struct RumbleDue {
    RumbleLevels levels;                 // the periodic effects that play, added up
    std::optional<std::uint64_t> endMs;  // the first end of a finite play among them
};

template <class Effect>
class JoystickEffects {
public:
    EffectHandle Add(Effect effect)
    {
        const EffectHandle handle = m_nextHandle++;
        m_effects.emplace(handle, std::move(effect));
        return handle;
    }
    Effect& At(EffectHandle handle) { return m_effects.at(handle); }
    void Remove(EffectHandle handle) { m_effects.erase(handle); }

    auto begin() { return m_effects.begin(); }
    auto end() { return m_effects.end(); }

    bool AnyPlaying() const
    {
        return std::any_of(m_effects.begin(), m_effects.end(), [](const auto& e) { return e.second.playing; });
    }

    RumbleDue RumbleAt(std::uint64_t nowMs)
    {
        RumbleDue due;
        for (auto& [handle, effect] : m_effects) {
            const auto* periodic = std::get_if<PeriodicParams>(&effect.params);
            if (!periodic || !effect.StillPlaying(nowMs))
                continue;
            due.levels = Combine(due.levels, RumbleFor(*periodic));
            if (effect.endMs)
                due.endMs = std::min(due.endMs.value_or(*effect.endMs), *effect.endMs);
        }
        return due;
    }

private:
    std::map<EffectHandle, Effect> m_effects;
    EffectHandle m_nextHandle = 1;
};

}  // namespace tvx
