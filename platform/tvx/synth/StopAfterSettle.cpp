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
    const Clock::duration left = Left(m_updated, Clock::now());
    if (left > Clock::duration::zero())
        std::this_thread::sleep_for(left);
}

}  // namespace tvx
