/*
 * Samples the synthesiser's mix once per update tick as a force level: LevelAt renders every tick
 * not rendered yet, up to the one asked for, in chunks of 64, and keeps the last.
 */
#include "tvx/synth/ConstantLevels.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tvx {

std::int16_t ForceLevel(double level)
{
    // 5000 gives 16383.5, rounded away from zero to 16384; 12000 clips to 32767.
    return static_cast<std::int16_t>(std::lround(std::clamp(level * (32767.0 / 10000.0), -32767.0, 32767.0)));
}

ConstantLevels::ConstantLevels(std::uint32_t intervalUs)
    : m_intervalUs(intervalUs), m_synth(static_cast<int>(1000000 / intervalUs))
{
    assert(intervalUs > 0 && 1000000 % intervalUs == 0);
}

std::int16_t ConstantLevels::LevelAt(std::uint64_t tick)
{
    constexpr std::uint64_t kChunk = 64;
    double levels[kChunk];
    while (m_next <= tick) {
        const auto n = static_cast<int>(std::min(tick + 1 - m_next, kChunk));
        m_synth.RenderLevels(levels, n);
        m_last = ForceLevel(levels[n - 1]);
        m_next += static_cast<std::uint64_t>(n);
    }
    return m_last;
}

void ConstantLevels::Restart()
{
    m_next = 0;
}

}  // namespace tvx
