// Painting: its place before timers, parents before children, and the minimised window.

#include "Harness.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;

// The only template in this file, with one button, 9901, whose repaint the minimising test checks.
constexpr UINT kDialog = 9900;

// A child window that logs its paints into the dialog's log.
class PaintLogger : public CWnd {
public:
    // Holds the log by reference, so the vector must outlive the logger. The test shares the
    // dialog's own log, which puts parent and child paints into one ordered list.
    explicit PaintLogger(std::vector<std::string>& log) : m_log(log) {}
    void OnPaint()
    {
        // The entry goes in before Default runs the base handling of the paint.
        m_log.push_back("child paint");
        Default();
    }

    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string>& m_log;
};

BEGIN_MESSAGE_MAP(PaintLogger, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class PaintTest : public AfxTest {
protected:
    void SetUp() override { RegisterTemplate(kDialog, {Button(9901, "Button", 10, 10)}); }
};

TEST_F(PaintTest, InvalidWindowsPaintBeforeTimersAndParentsBeforeChildren)
{
    LogDialog d(kDialog);
    PaintLogger child(d.log);
    d.onInit = [&] {
        // Made during OnInitDialog, so the child already exists at the first show and its first
        // paint is in the log at the first step.
        child.CreateWindowObject(&d, "", WS_CHILD | WS_VISIBLE, 0, RECT{10, 60, 50, 80}, 9902);
        d.SetTimer(1, 50, nullptr);
        return TRUE;
    };
    d.logPaint = true;
    Run(d, {[&] {
                EXPECT_THAT(d.log, ElementsAre("paint", "child paint"));
                d.log.clear();
                // Moving the clock 100 ms makes timer 1 (50 ms) due. The child is invalidated
                // before its parent, so the expected order shows that paints come before the due
                // timer and follow parenthood, not the order of invalidation.
                m_host.Advance(100);
                child.Invalidate();
                d.Invalidate();
            },
            [&] { EXPECT_THAT(d.log, ElementsAre("paint", "child paint", "timer 1 at 100")); }});
    EXPECT_EQ(child.m_hWnd, nullptr);  // went with the dialog
}

TEST_F(PaintTest, MinimisingShowsA36PixelClientAndRestoringBringsTheSizeBack)
{
    LogDialog d(kDialog);
    RECT normal{};
    Run(d, {[&] {
                d.GetClientRect(&normal);
                // Guards the later comparison: a client already 36 wide could not be told apart
                // from the minimised one.
                ASSERT_GT(normal.right, 36);
                Push(d, Kind::Minimize);
            },
            [&] {
                EXPECT_TRUE(d.IsIconic());
                RECT client;
                d.GetClientRect(&client);
                EXPECT_EQ(client.right, 36);
                EXPECT_EQ(client.bottom, 36);
                EXPECT_EQ(m_host.Find(d.HostWindow())->width, 36);
                EXPECT_EQ(m_host.Find(d.HostWindow())->height, 36);
                Push(d, Kind::Restore);
            },
            [&] {
                EXPECT_FALSE(d.IsIconic());
                RECT client;
                d.GetClientRect(&client);
                EXPECT_EQ(client.right, normal.right);
                EXPECT_EQ(client.bottom, normal.bottom);
                EXPECT_EQ(m_host.Find(d.HostWindow())->width, normal.right);
                EXPECT_FALSE(d.GetDlgItem(9901)->NeedsPaint());  // the controls painted again
            }});
}

}  // namespace
}  // namespace afxtest
