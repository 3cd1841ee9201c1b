#include "tvx/synth/StopAfterSettle.h"

#include <algorithm>
#include <thread>

namespace tvx {

StopAfterSettle::Clock::duration StopAfterSettle::Left(Clock::time_point updated, Clock::time_point now)
{
    return std::max(Clock::duration::zero(), updated + kSettle - now);
}

void StopAfterSettle::Wait() const
{
    // Until the whole settle has passed: a sleep may end a little early (Windows' sleeps are
    // counted in whole milliseconds of its own clock).
    for (Clock::duration left = Left(m_updated, Clock::now()); left > Clock::duration::zero();
         left = Left(m_updated, Clock::now()))
        std::this_thread::sleep_for(left);
}

}  // namespace tvx
