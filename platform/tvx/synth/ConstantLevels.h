#pragma once
// The engine on a device that plays only constant force: the effects mixed by the emulated
// mouse's synthesiser, sampled at the update rate, give the levels that one constant-force
// effect is updated to, so that the force and the mouse's sound are the same waveform.
//
// A computation on a count of update ticks, with no clock or thread of its own: the device's
// update thread drives it from the real clock, the tests from a made-up one.

#include "tvx/synth/Synth.h"


#include <cstdint>

namespace tvx {

class ConstantLevels {
public:
    // 4 ms (250 updates a second): the most the common wheels' driver passes on. Its memless
    // layer sends at most one update a jiffy (4 ms on Debian's kernel) and drops the ones in
    // between; a faster stream costs CPU and reaches no wheel. 3.5 updates fall in the shortest
    // period a wheel plays (14 ms at full throttle), enough to keep its frequency; a PID wheel's
    // USB queue takes it without overflowing (tests/devicelab measures both).
    static constexpr std::uint32_t kIntervalUs = 4000;

    // `intervalUs` divides a second.
    explicit ConstantLevels(std::uint32_t intervalUs = kIntervalUs);
    ConstantLevels(const ConstantLevels&) = delete;
    ConstantLevels& operator=(const ConstantLevels&) = delete;

    std::uint32_t IntervalUs() const { return m_intervalUs; }

    // Program thread: the effects, as on the sound mouse.
    Synth& Voices() { return m_synth; }
    const Synth& Voices() const { return m_synth; }

    // Update thread. The level due `tick` intervals after the last Restart, in SDL's
    // -32767..32767 (10000 of the effects' own levels is 32767, beyond that it is clipped).
    // Ticks skipped since the last call are rendered too, so the wave keeps to time when the
    // thread wakes late; a tick not after the last repeats the last level.
    std::int16_t LevelAt(std::uint64_t tick);
    // The next LevelAt counts from tick 0 again; the wave goes on where it was.
    void Restart();

private:
    std::uint32_t m_intervalUs;
    Synth m_synth;
    std::uint64_t m_next = 0;  // the first tick not rendered yet
    std::int16_t m_last = 0;
};

// A mixer level (10000 = full) as SDL's, rounded to nearest and clipped to ±32767.
std::int16_t ForceLevel(double level);

}  // namespace tvx
