// How long a stop waits after an in-place update, so that a memless driver has sent the update.

#include "tvx/synth/StopAfterSettle.h"

#include <gtest/gtest.h>

namespace {

using tvx::StopAfterSettle;
using namespace std::chrono_literals;

TEST(StopAfterSettle, WaitsOutWhatIsLeftOfTheSettleAndNeverLess)
{
    const StopAfterSettle::Clock::time_point updated{1000ms};
    struct Case {
        std::chrono::microseconds since, left;
    } cases[] = {
        {0us, StopAfterSettle::kSettle},
        {1us, StopAfterSettle::kSettle - 1us},
        {15ms, StopAfterSettle::kSettle - 15ms},
        {StopAfterSettle::kSettle, 0us},
        {1s, 0us},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StopAfterSettle::Left(updated, updated + c.since), c.left) << c.since.count() << " µs after";
    // Never updated: a stop goes out at once.
    EXPECT_EQ(StopAfterSettle::Left({}, StopAfterSettle::Clock::now()), StopAfterSettle::Clock::duration::zero());
}

}  // namespace
