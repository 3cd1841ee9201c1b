// Window timers on the virtual clock: deadlines that do not drift, ties in the order set, one
// late firing, the 10 ms floor, restarts, and their place below input and paints.

#include "Harness.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr UINT kDialog = 9100;
constexpr int kButton = 9101;

class TimerTest : public AfxTest {
protected:
    void SetUp() override { RegisterTemplate(kDialog, {Button(kButton, "Button", 10, 10)}); }
};

TEST_F(TimerTest, TwoTimersFireOnTheirIntervalsAndTiesGoInTheOrderTheyWereSet)
{
    LogDialog d(kDialog);
    d.onInit = [&] {
        // Timer 1 is set first, so at the shared deadlines 110, 220, 330 and 440 it fires before
        // timer 2. Waiting to 500 ends the log at timer 2's 495.
        d.SetTimer(1, 110, nullptr);
        d.SetTimer(2, 55, nullptr);
        return TRUE;
    };
    Run(d, {[&] { m_host.WaitFor(500); },
            [&] {
                EXPECT_THAT(d.log, ElementsAreArray({"timer 2 at 55", "timer 1 at 110", "timer 2 at 110", "timer 2 at 165",
                                                     "timer 1 at 220", "timer 2 at 220", "timer 2 at 275", "timer 1 at 330",
                                                     "timer 2 at 330", "timer 2 at 385", "timer 1 at 440", "timer 2 at 440",
                                                     "timer 2 at 495"}));
            }});
}

TEST_F(TimerTest, ALateTimerFiresOnceAndKeepsItsDeadlines)
{
    LogDialog d(kDialog);
    d.onInit = [&] {
        // Deadlines stay on the 100 ms grid: after the jump to 1000, the ten due firings collapse
        // into one at 1000, and the next comes at 1100.
        d.SetTimer(1, 100, nullptr);
        return TRUE;
    };
    Run(d, {[&] { m_host.Advance(1000); },  // the clock jumps without the loop seeing the time pass
            [&] { m_host.WaitFor(250); },
            [&] { EXPECT_THAT(d.log, ElementsAre("timer 1 at 1000", "timer 1 at 1100", "timer 1 at 1200")); }});
}

TEST_F(TimerTest, IntervalsBelowTenMillisecondsBecomeTen)
{
    LogDialog d(kDialog);
    d.onInit = [&] {
        // Both 0 and 3 are raised to 10 ms, so a 25 ms wait gives each two firings, at 10 and 20,
        // in the order set.
        d.SetTimer(1, 0, nullptr);
        d.SetTimer(2, 3, nullptr);
        return TRUE;
    };
    Run(d, {[&] { m_host.WaitFor(25); },
            [&] {
                EXPECT_THAT(d.log, ElementsAre("timer 1 at 10", "timer 2 at 10", "timer 1 at 20", "timer 2 at 20"));
                d.KillTimer(1);
                d.KillTimer(2);
            }});
}

TEST_F(TimerTest, SettingARunningTimerAgainRestartsIt)
{
    LogDialog d(kDialog);
    d.onInit = [&] {
        d.SetTimer(1, 100, nullptr);
        d.SetTimer(2, 100, nullptr);
        return TRUE;
    };
    Run(d, {[&] { m_host.WaitFor(60); },
            [&] {
                // At 60 ms, setting timer 1 again returns its id and moves its next deadline to
                // 160. Timer 2 keeps 100 and 200, and the wait to 210 ends before timer 1's 260.
                EXPECT_EQ(d.SetTimer(1, 100, nullptr), 1u);
                m_host.WaitFor(150);
            },
            // Restarted, timer 1 now fires after timer 2, which was set later.
            [&] { EXPECT_THAT(d.log, ElementsAre("timer 2 at 100", "timer 1 at 160", "timer 2 at 200")); }});
}

TEST_F(TimerTest, KillingATimerThatDoesNotRunReturnsZeroAndHarmsNothing)
{
    LogDialog d(kDialog);
    d.onInit = [&] {
        d.SetTimer(1, 100, nullptr);
        d.SetTimer(2, 100, nullptr);
        return TRUE;
    };
    Run(d, {[&] {
                EXPECT_FALSE(d.KillTimer(99));
                EXPECT_FALSE(d.GetDlgItem(kButton)->KillTimer(1));  // timers belong to their window
                EXPECT_TRUE(d.KillTimer(2));
                // A second kill of the same id finds nothing; timer 1 still fires at 100 and 200.
                EXPECT_FALSE(d.KillTimer(2));
                m_host.WaitFor(250);
            },
            [&] { EXPECT_THAT(d.log, ElementsAre("timer 1 at 100", "timer 1 at 200")); }});
}

TEST_F(TimerTest, ADueTimerWaitsForQueuedInputAndPaints)
{
    LogDialog d(kDialog);
    d.onInit = [&] {
        d.SetTimer(1, 50, nullptr);
        return TRUE;
    };
    // With keepOpen set, the Escape below is only logged as command 2, and the dialog stays up for
    // the paint and timer that follow.
    d.keepOpen = true;
    Run(d, {[&] {
                // Turned on only now, so the paint of the first show stays out of the log.
                d.logPaint = true;
                // Timer 1 is overdue once the clock reaches 100, yet the click, key and
                // invalidation queued after this are all handled first, and the missed 50 firing
                // is not logged.
                m_host.Advance(100);
                Click(*d.GetDlgItem(kButton));
                Key(d, VK_ESCAPE);
                d.Invalidate();
            },
            [&] { EXPECT_THAT(d.log, ElementsAre("command 9101", "command 2", "paint", "timer 1 at 100")); }});
}

}  // namespace
}  // namespace afxtest
