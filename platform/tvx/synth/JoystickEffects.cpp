/*
 * Tracks each effect's play by time: Start sets the end of a finite play, and StillPlaying clears
 * `playing` once that end is reached.
 */
#include "tvx/synth/JoystickEffects.h"

namespace tvx {

void JoystickEffect::Start(std::uint32_t times, std::uint64_t nowMs)
{
    iterations = times;
    endMs = PlayEndMs(params, times, nowMs);
}

bool JoystickEffect::StillPlaying(std::uint64_t nowMs)
{
    if (playing && endMs && nowMs >= *endMs)
        playing = false;
    return playing;
}

}  // namespace tvx
