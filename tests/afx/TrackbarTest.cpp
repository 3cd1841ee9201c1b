// The trackbar: its range and position messages, keys, dragging the thumb and paging with the
// mouse held on the channel, each move reported to the parent as WM_HSCROLL.

#include "Harness.h"

#include "afx/CTrackbar.h"
#include "afx/look/Trackbar.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr UINT kDialog = 9600;
constexpr int kTrackbar = 9601;

class TrackbarTest : public AfxTest {
protected:
    void SetUp() override { RegisterTemplate(kDialog, {Trackbar(kTrackbar, 10, 10, 150, 20)}); }

    // Relies on the template's trackbar control being a CTrackbar object.
    static CTrackbar& Bar(CDialog& d) { return *static_cast<CTrackbar*>(d.GetDlgItem(kTrackbar)); }

    // Recomputed on each call from the current client rect, range and position, since the thumb
    // moves with the position.
    static look::TrackbarGeometry Geometry(CTrackbar& bar)
    {
        RECT client;
        bar.GetClientRect(&client);
        return look::TrackbarLayout(client, bar.Min(), bar.Max(), bar.Position());
    }

    // The pointer's x within the trackbar where the thumb's centre is at `pos`.
    static int XOf(CTrackbar& bar, int pos)
    {
        look::TrackbarGeometry g = Geometry(bar);
        // Linear and truncating: with range 0..100 and pos 90, it gives trackLeft plus 90% of the
        // track width.
        return g.trackLeft + (g.trackRight - g.trackLeft) * (pos - bar.Min()) / (bar.Max() - bar.Min());
    }

    static int MidY(CTrackbar& bar)
    {
        look::TrackbarGeometry g = Geometry(bar);
        return (g.channel.top + g.channel.bottom) / 2;
    }
};

TEST_F(TrackbarTest, RangeAndPositionMessagesClampAndDoNotNotify)
{
    // Rows apply in turn to the same bar, each starting from the previous state: narrowing the max
    // to 200 pulls position 300 down to 200, and raising the min to 120 pushes position 50 up to
    // 120.
    struct Case {
        UINT message;
        LPARAM value;
        int min, max, pos;
    } cases[] = {
        {TBM_SETPOS, 150, 0, 100, 100},
        {TBM_SETPOS, -5, 0, 100, 0},
        {TBM_SETRANGEMAX, 500, 0, 500, 0},
        {TBM_SETPOS, 300, 0, 500, 300},
        {TBM_SETRANGEMAX, 200, 0, 200, 200},  // narrowing moves the position inside
        {TBM_SETRANGEMIN, 50, 50, 200, 200},
        {TBM_SETPOS, 10, 50, 200, 50},
        {TBM_SETRANGEMIN, 120, 120, 200, 120},
    };
    LogDialog d(kDialog);
    Run(d, {[&] {
        CTrackbar& bar = Bar(d);
        EXPECT_EQ(bar.SendMessage(TBM_GETRANGEMIN), 0);
        EXPECT_EQ(bar.SendMessage(TBM_GETRANGEMAX), 100);
        EXPECT_EQ(bar.SendMessage(TBM_GETPOS), 0);
        EXPECT_EQ(bar.SendMessage(TBM_GETPAGESIZE), 20);
        EXPECT_EQ(bar.SendMessage(TBM_GETLINESIZE), 1);
        for (const Case& c : cases) {
            bar.SendMessage(c.message, TRUE, c.value);
            EXPECT_EQ(bar.SendMessage(TBM_GETRANGEMIN), c.min) << c.message << " " << c.value;
            EXPECT_EQ(bar.SendMessage(TBM_GETRANGEMAX), c.max) << c.message << " " << c.value;
            EXPECT_EQ(bar.SendMessage(TBM_GETPOS), c.pos) << c.message << " " << c.value;
        }
        // Page size follows the range: 20 over 0..100 earlier, 16 now over 120..200.
        EXPECT_EQ(bar.SendMessage(TBM_GETPAGESIZE), 16);
        // None of these message-driven changes sent WM_HSCROLL to the dialog.
        EXPECT_THAT(d.log, IsEmpty());
    }});
}

TEST_F(TrackbarTest, KeysMoveALineAPageOrToAnEnd)
{
    // Line moves are 1 and page moves 20, clamped to the range: 10 paged up stops at 0 and 95
    // paged down at 100.
    struct Case {
        int from;
        int key;
        int pos;
        int code;  // -1: no move, no notification
    } cases[] = {
        {50, VK_LEFT, 49, TB_LINEUP},     {50, VK_UP, 49, TB_LINEUP},       {50, VK_RIGHT, 51, TB_LINEDOWN},
        {50, VK_DOWN, 51, TB_LINEDOWN},   {50, VK_PRIOR, 30, TB_PAGEUP},    {50, VK_NEXT, 70, TB_PAGEDOWN},
        {50, VK_HOME, 0, TB_TOP},         {50, VK_END, 100, TB_BOTTOM},     {10, VK_PRIOR, 0, TB_PAGEUP},
        {95, VK_NEXT, 100, TB_PAGEDOWN},  {0, VK_LEFT, 0, -1},              {100, VK_END, 100, -1},
    };
    LogDialog d(kDialog);
    std::deque<Step> steps;
    for (const Case& c : cases) {
        // Three steps per case: set the start and press, check the move, then release and check
        // what the key-up sends.
        steps.push_back([&d, this, c] {
            Bar(d).SendMessage(TBM_SETPOS, TRUE, c.from);
            d.log.clear();
            Push(d, Kind::KeyDown, c.key);
        });
        steps.push_back([&d, this, c] {
            SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.from);
            EXPECT_EQ(Bar(d).Position(), c.pos);
            std::string moved = "hscroll " + std::to_string(c.code) + " " + std::to_string(c.pos) + " at 0";
            if (c.code >= 0)
                EXPECT_THAT(d.log, ElementsAre(moved));
            else
                EXPECT_THAT(d.log, IsEmpty());
            d.log.clear();
            Push(d, Kind::KeyUp, c.key);
        });
        // Key-up sends code 8, TB_ENDTRACK, with the current position, even when the press moved
        // nothing.
        steps.push_back([&d, c] { EXPECT_THAT(d.log, ElementsAre("hscroll 8 " + std::to_string(c.pos) + " at 0")); });
    }
    Run(d, std::move(steps));
}

TEST_F(TrackbarTest, DraggingTheThumbTracksThePointerWhereverItGoes)
{
    LogDialog d(kDialog);
    int middle = 0;
    Run(d, {[&] {
                CTrackbar& bar = Bar(d);
                look::TrackbarGeometry g = Geometry(bar);
                int y = MidY(bar);
                // Grabbing 2 px right of the thumb's centre, then moving to points 2 px right of
                // targets, checks that the drag keeps this offset: trackRight+2 gives 100 and the
                // track midpoint +2 gives middle.
                int grab = (g.thumb.left + g.thumb.right) / 2 + 2;  // a little right of the centre
                middle = look::TrackbarPositionAt(g, 0, 100, (g.trackLeft + g.trackRight) / 2);
                ASSERT_GT(middle, 40);
                ASSERT_LT(middle, 60);
                Mouse(bar, Kind::MouseDown, grab, y);
                Mouse(bar, Kind::MouseMove, g.trackRight + 2, y);
                Mouse(bar, Kind::MouseMove, (g.trackLeft + g.trackRight) / 2 + 2, y + 40);  // off the control
                // Far left of the window clamps to 0; release then sends 4, TB_THUMBPOSITION, and
                // 8, TB_ENDTRACK.
                Mouse(bar, Kind::MouseMove, -300, y);  // off the window
                Mouse(bar, Kind::MouseUp, -300, y);
            },
            [&] {
                std::string m = std::to_string(middle);
                EXPECT_THAT(d.log, ElementsAre("hscroll 5 100 at 0", "hscroll 5 " + m + " at 0", "hscroll 5 0 at 0",
                                               "hscroll 4 0 at 0", "hscroll 8 0 at 0"));
                EXPECT_EQ(FocusId(), kTrackbar);
            }});
}

TEST_F(TrackbarTest, HoldingTheMouseOnTheChannelPagesTowardItWithoutPassingIt)
{
    LogDialog d(kDialog);
    int target = 0;
    Run(d, {[&] {
                CTrackbar& bar = Bar(d);
                // target is the position the layout gives this x; being below 100, it cuts the
                // last page short.
                int x = XOf(bar, 90);
                target = look::TrackbarPositionAt(Geometry(bar), 0, 100, x);
                ASSERT_GT(target, 80);
                ASSERT_LT(target, 100);
                Mouse(bar, Kind::MouseDown, x, MidY(bar));
                // Held to 1000 ms: pages come at 0, at 400 and then every 100 ms (20, 40, 60, 80),
                // then target at 700 instead of 100, and nothing more until release.
                m_host.WaitFor(1000);
            },
            [&] {
                Mouse(Bar(d), Kind::MouseUp, XOf(Bar(d), 90), MidY(Bar(d)));
                m_host.WaitFor(500);
            },
            [&] {
                std::string t = std::to_string(target);
                EXPECT_THAT(d.log, ElementsAreArray({"hscroll 3 20 at 0", "hscroll 3 40 at 400", "hscroll 3 60 at 500",
                                                     "hscroll 3 80 at 600", ("hscroll 3 " + t + " at 700").c_str(),
                                                     ("hscroll 8 " + t + " at 1000").c_str()}));
                d.log.clear();
                // Toward the left the same way.
                Mouse(Bar(d), Kind::MouseDown, XOf(Bar(d), 5), MidY(Bar(d)));
                // Press and release with no wait give only the first page, target minus 20, plus
                // the end code, both at 1500.
                Mouse(Bar(d), Kind::MouseUp, XOf(Bar(d), 5), MidY(Bar(d)));
            },
            [&] {
                EXPECT_THAT(d.log, ElementsAre("hscroll 2 " + std::to_string(target - 20) + " at 1500",
                                               "hscroll 8 " + std::to_string(target - 20) + " at 1500"));
            }});
}

TEST_F(TrackbarTest, DisablingItWhilePagingStopsThePagingAndFreesTheMouse)
{
    LogDialog d(kDialog);
    Run(d, {[&] {
                CTrackbar& bar = Bar(d);
                Mouse(bar, Kind::MouseDown, XOf(bar, 90), MidY(bar));
                // By 450 ms the paging has reached 20 and then 40.
                m_host.WaitFor(450);
            },
            [&] {
                // Disabling mid-paging must stop the repeat and release capture, so the next 500
                // ms add no page and the position stays 40.
                Bar(d).EnableWindow(FALSE);
                d.log.clear();
                m_host.WaitFor(500);
            },
            [&] {
                EXPECT_EQ(Bar(d).Position(), 40);
                EXPECT_EQ(afx::Windows().Capture(), nullptr);
                EXPECT_THAT(d.log, ::testing::Not(::testing::Contains(::testing::StartsWith("hscroll 3"))));
            }});
}

}  // namespace
}  // namespace afxtest
