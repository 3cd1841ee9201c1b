// The real main dialog on the headless host, for what the scenario outputs cannot show: focus,
// the minimised picture, the icons and the system menu.

#include "afx/CMenu.h"
#include "afx/CWinApp.h"
#include "afx/Resources.h"
#include "afx/WindowManager.h"
#include "dialog/CEngineDlg.h"
#include "gdi/DisplayScale.h"
#include "gdi/IconSet.h"
#include "support/LibraryFixture.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <deque>
#include <functional>

namespace {

// Runs the application with a simulated device; `steps` run one at a time whenever the program
// waits for input, with the main dialog at hand. When they run out the dialog is closed.
class EngineDlgTest : public LibraryFixture {
protected:
    // Each call runs the whole application once. The feeder lambda captures `steps` by reference,
    // so it must be cleared before this function returns and `steps` goes away. Until then, each
    // call to the feeder consumes one step. Once no steps are left it returns false, and the
    // dialog is closed.
    void Run(std::deque<std::function<void(CEngineDlg&)>> steps)
    {
        m_host.SetFeeder([&] {
            if (steps.empty())
                return false;
            // The main window is looked up on every call rather than once, so each step sees
            // whatever window the application holds at that moment.
            auto* dialog = dynamic_cast<CEngineDlg*>(AfxGetApp()->m_pMainWnd);
            // The step is copied and popped before it runs, so while it executes the queue holds
            // only the steps still to come.
            auto step = steps.front();
            steps.pop_front();
            step(*dialog);
            return true;
        });
        // AfxWinMain returns only after the dialog has closed. A run whose device creation fails
        // is also expected to end with 0.
        EXPECT_EQ(AfxWinMain(), 0);
        m_host.SetFeeder(nullptr);
    }
};

// The origin is (cell - icon + 1) / 2 with C++ truncation toward zero. For 101: (101-32+1)/2 = 35.
// For 0: -31/2 = -15, where flooring would give -16.
TEST(MinimizedIcon, IsCentredWithTruncatingDivision)
{
    std::pair<int, int> cases[] = {{100, 34}, {101, 35}, {33, 1}, {32, 0}, {0, -15}, {36, 2}};
    for (auto [width, x] : cases) {
        // The cell is square, so x and y must come out the same.
        EXPECT_EQ(MinimizedIconOrigin(width, width, 32, 32).x, x) << width;
        EXPECT_EQ(MinimizedIconOrigin(width, width, 32, 32).y, x) << width;
    }
}

TEST_F(EngineDlgTest, StartUpFocusesIgnitionOnlyWhenItCompletes)
{
    Run({[](CEngineDlg& d) { EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_IGNITION)); }});

    // Device creation fails on the next run, so startup does not complete and the warning box
    // opens before the dialog.
    m_sim->faults.createDevice = true;
    Run({[](CEngineDlg&) {},  // the warning is open: answer it
         [this](CEngineDlg&) {
             afx::WindowManager& manager = afx::Windows();
             // Pushing Enter to the warning's own host window dismisses it, which lets startup
             // carry on without a device.
             m_host.Push({host::InputEvent::Kind::KeyDown, manager.ActiveModal()->HostWindow(), 0, 0, 1, VK_RETURN});
         },
         [](CEngineDlg& d) {
             // After a failed startup no control holds focus, and ignition stays disabled.
             EXPECT_EQ(CWnd::GetFocus(), nullptr);
             EXPECT_FALSE(d.GetDlgItem(IDC_IGNITION)->IsWindowEnabled());
         }});
}

TEST_F(EngineDlgTest, TheDragIconIsTheIconSentWithWmSetIcon)
{
    Run({[](CEngineDlg& d) {
        // The big icon, the drag icon and the small icon must all be one handle. That single
        // handle carries four images, so one HICON serves every size.
        HICON sent = reinterpret_cast<HICON>(d.SendMessage(WM_GETICON, ICON_BIG));
        EXPECT_NE(sent, nullptr);
        EXPECT_EQ(reinterpret_cast<HICON>(d.SendMessage(WM_QUERYDRAGICON)), sent);
        EXPECT_EQ(reinterpret_cast<HICON>(d.SendMessage(WM_GETICON, ICON_SMALL)), sent);
        EXPECT_EQ(gdi::FromHandle(sent)->images.size(), 4u);
    }});
}

TEST_F(EngineDlgTest, MinimisedTheWindowShowsOnlyItsIconCentred)
{
    Run({[this](CEngineDlg& d) { m_host.Push({host::InputEvent::Kind::Minimize, d.HostWindow()}); },
         [](CEngineDlg& d) {
             // After the minimise event is handled the client area is 36 wide. The icon origin for
             // that is (36-32+1)/2 = 2, so row 0 and column 0 lie outside the icon.
             ASSERT_TRUE(d.IsIconic());
             RECT client;
             d.GetClientRect(&client);
             EXPECT_EQ(client.right, 36);
             gdi::Surface shown = afx::Compose(d);
             const gdi::Icon& icon = gdi::FromHandle(d.Icon())->ForSize(32);
             POINT at = MinimizedIconOrigin(36, 36, 32, 32);
             // Where the icon is opaque the window shows it; the corner outside it is the background.
             for (int y = 0; y < 32; ++y)
                 for (int x = 0; x < 32; ++x)
                     if ((icon.At(x, y) >> 24) == 0xFF) {
                         // Only fully opaque icon pixels (alpha 0xFF in the top byte) are
                         // compared, on their low 24 colour bits. Partly transparent pixels would
                         // be blended with the background.
                         ASSERT_EQ(shown.Pixel(at.x + x, at.y + y), icon.At(x, y) & 0xFFFFFF) << x << "," << y;
                     }
             // The corner at (0,0) falls outside the icon, which starts at (2,2), so it must show
             // the background colour.
             EXPECT_EQ(shown.Pixel(0, 0), 0x008080u);
         },
         [this](CEngineDlg& d) { m_host.Push({host::InputEvent::Kind::Restore, d.HostWindow()}); },
         [](CEngineDlg& d) {
             EXPECT_FALSE(d.IsIconic());
             RECT client;
             d.GetClientRect(&client);
             EXPECT_GT(client.right, 300);
         }});
}

TEST_F(EngineDlgTest, EveryWindowOnScreenOffersTheDesktopTheProgramsIconAtEverySizeDrawn)
{
    const std::vector<afx::DesktopIconImage>* desktop = afx::FindDesktopIcon();
    ASSERT_NE(desktop, nullptr);
    std::vector<int> sizes;
    for (const afx::DesktopIconImage& icon : *desktop)
        sizes.push_back(icon.width);
    EXPECT_THAT(sizes, ::testing::ElementsAre(16, 24, 32, 48, 64, 128, 256));
    // This lambda counts the visible windows. For each one it checks that the window offers every
    // desktop image, in the same order, with the same width and pixels. An ASSERT failing inside
    // it leaves only the lambda, not the test.
    const auto expectIcons = [&](std::size_t windows) {
        std::size_t shown = 0;
        for (const auto& [id, window] : m_host.Windows()) {
            if (!window.visible)
                continue;
            ++shown;
            ASSERT_EQ(window.icons.size(), desktop->size()) << window.title;
            for (std::size_t i = 0; i < window.icons.size(); ++i) {
                const afx::DesktopIconImage& image = (*desktop)[i];
                EXPECT_EQ(window.icons[i].width, image.width) << window.title;
                EXPECT_EQ(window.icons[i].pixels,
                          std::vector<std::uint32_t>(image.argb, image.argb + std::size_t(image.width) * image.height))
                    << window.title;
            }
        }
        EXPECT_EQ(shown, windows);
    };
    // 16 is the About entry's id in the system menu (see the system-menu test), so this opens the
    // About box.
    Run({[&](CEngineDlg& d) { d.SendMessage(WM_SYSCOMMAND, 16); },
         [&](CEngineDlg& d) {
             expectIcons(2);  // the main dialog and the About box
             // The About box is a dialog of the main one's, for the window manager as for the program.
             const host::HeadlessHost::Window* about = m_host.Find(afx::Windows().ActiveModal()->HostWindow());
             ASSERT_NE(about, nullptr);
             EXPECT_EQ(about->role.kind, host::WindowRole::Kind::Dialog);
             EXPECT_EQ(about->role.owner, d.HostWindow());
             EXPECT_EQ(m_host.Find(d.HostWindow())->role.kind, host::WindowRole::Kind::Main);
         },
         [this](CEngineDlg&) {
             // Enter closes the About box. The steps then run out and the dialog closes.
             m_host.Push({host::InputEvent::Kind::KeyDown, afx::Windows().ActiveModal()->HostWindow(), 0, 0, 1,
                          VK_RETURN});
         }});

    // With device creation failing, the error box is the only visible window, since the main
    // dialog has not been shown yet.
    m_sim->faults.createDevice = true;
    Run({[&](CEngineDlg&) { expectIcons(1); },  // the "Device Error" box, before the dialog shows
         [this](CEngineDlg&) {
             m_host.Push({host::InputEvent::Kind::KeyDown, afx::Windows().ActiveModal()->HostWindow(), 0, 0, 1,
                          VK_RETURN});
         }});
}

TEST_F(EngineDlgTest, TheSystemMenuGetsTheAboutEntryUnlessItsTextIsEmpty)
{
    Run({[](CEngineDlg& d) {
        // A normal start appends a separator and then the About entry (id 16) at the end of the
        // system menu.
        const auto& items = d.GetSystemMenu(FALSE)->Items();
        ASSERT_GE(items.size(), 2u);
        EXPECT_EQ(items[items.size() - 2].flags, MF_SEPARATOR);
        EXPECT_EQ(items.back().id, 16u);
        EXPECT_EQ(items.back().text, "&About zorbo...");
    }});

    // The string is restored after the run, so later tests see the real About text again.
    std::string saved = *afx::FindString(IDS_ABOUTBOX);
    afx::RegisterString(IDS_ABOUTBOX, "");
    // An empty About text adds nothing, neither the separator nor the entry, so the menu keeps the
    // stock system menu's count.
    Run({[](CEngineDlg& d) { EXPECT_EQ(d.GetSystemMenu(FALSE)->Items().size(), CMenu::SystemMenu().Items().size()); }});
    afx::RegisterString(IDS_ABOUTBOX, saved);
}

TEST_F(EngineDlgTest, TeardownReleasesEverythingOnceAndInOrder)
{
    // Ignition creates an effect, so teardown has an effect, a project and a device to release.
    Run({[](CEngineDlg& d) { d.SendMessage(WM_COMMAND, IDC_IGNITION); },
         [](CEngineDlg& d) {
             EXPECT_NE(d.Effect(), nullptr);
             EXPECT_TRUE(d.DestroyWindow());
             EXPECT_EQ(d.Effect(), nullptr);
             EXPECT_EQ(d.Project(), nullptr);
             EXPECT_EQ(d.Device(), nullptr);
             // A second DestroyWindow must return false and release nothing again.
             EXPECT_FALSE(d.DestroyWindow()) << "a second teardown releases nothing";
         }});
    std::vector<std::string> lines = TraceLines();
    ASSERT_GE(lines.size(), 3u);
    // The trace must end with the effect destroyed, then close, then release, in that order.
    EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
                ::testing::ElementsAre("0 destroy effect=\"Engine\"", "0 close", "0 release"));
    EXPECT_TRUE(m_sim->released);
}

// The dialog as laid out at a display scale: its client area, every control's rectangle in
// template order, and the gauge's client size and redline once it has been painted.
// The gauge as the window shows it: inside its frame's black outline, which the frame redraws
// over the gauge's top row whenever it repaints itself.
std::vector<std::uint32_t> GaugePixels(CEngineDlg& d)
{
    // `r` places the frame and ClientOrigin offsets to its client area, so r + edge + (x,y)
    // addresses one client pixel in the composed window.
    const gdi::Surface shown = afx::Compose(d);
    CWnd* frame = d.GetDlgItem(IDC_GAUGE);
    RECT r, client;
    frame->GetWindowRect(&r);
    frame->GetClientRect(&client);
    const RECT edge = frame->ClientOrigin();
    std::vector<std::uint32_t> pixels;
    // A one-pixel border is skipped on every side, so the frame's outline is never compared. The
    // pixels are collected row by row, so two vectors compare position by position.
    for (int y = 1; y < client.bottom - 1; ++y)
        for (int x = 1; x < client.right - 1; ++x)
            pixels.push_back(shown.Pixel(r.left + edge.left + x, r.top + edge.top + y));
    return pixels;
}

// A repaint, by invalidation or by minimising and restoring, shows the gauge as it stood: a
// running engine's lit zones, not the unlit background alone.
TEST_F(EngineDlgTest, ARepaintShowsTheGaugeAsItStands)
{
    using Kind = host::InputEvent::Kind;
    using Step = std::function<void(CEngineDlg&)>;
    // Invalidating the dialog alone might leave children unrepainted, so each child is invalidated
    // too.
    const Step invalidate = [](CEngineDlg& d) {
        d.Invalidate();
        for (CWnd* child : d.Children())
            child->Invalidate();
    };
    const Step minimize = [this](CEngineDlg& d) { m_host.Push({Kind::Minimize, d.HostWindow()}); };
    const Step restore = [this](CEngineDlg& d) { m_host.Push({Kind::Restore, d.HostWindow()}); };
    // Each repaint variant gets a full application run of its own: one invalidation, or a minimise
    // followed by a restore.
    for (const std::vector<Step>& repaint : {std::vector<Step>{invalidate}, std::vector<Step>{minimize, restore}}) {
        int angle = 0;
        std::vector<std::uint32_t> before;
        std::deque<Step> steps = {[this](CEngineDlg& d) {
                                      m_host.MovePointer(0, 0);
                                      d.SendMessage(WM_COMMAND, IDC_IGNITION);
                                  },
                                  [this](CEngineDlg&) { m_host.WaitFor(3000); },
                                  [&](CEngineDlg& d) {
                                      // The angle and pixels are captured after the three-second
                                      // wait, before any repaint. The repaint steps are then
                                      // appended after this capture, and the comparison comes
                                      // last.
                                      angle = d.GaugeAngle();
                                      before = GaugePixels(d);
                                  }};
        steps.insert(steps.end(), repaint.begin(), repaint.end());
        steps.push_back([&](CEngineDlg& d) {
            EXPECT_EQ(d.GaugeAngle(), angle);
            EXPECT_TRUE(GaugePixels(d) == before) << repaint.size() << " step(s): the gauge differs after a repaint";
        });
        Run(steps);
        // An angle past the redline shows the capture was of a running engine's lit gauge, not the
        // idle one.
        EXPECT_GT(angle, gauge::kRedlineDegrees) << "the engine revs past the redline";
    }
}

// `gauge` is a client rectangle, so its right and bottom are the gauge's width and height.
struct Layout {
    RECT client{};
    std::vector<RECT> controls;
    RECT gauge{};
    POINT redline{};
};

TEST_F(EngineDlgTest, AtTwiceTheScaleEveryControlIsTwiceAsLargeAndTheGaugeFollowsItsFrame)
{
    const auto layoutAt = [this](double scale) {
        // The scale holds for the whole run inside this lambda and ends when it returns.
        gdi::ScopedDisplayScale scaled(scale);
        Layout layout;
        Run({[&](CEngineDlg& d) {
            d.GetClientRect(&layout.client);
            for (CWnd* control : d.Children())
                control->GetWindowRect(&layout.controls.emplace_back());
            d.GetDlgItem(IDC_GAUGE)->GetClientRect(&layout.gauge);
            layout.redline = d.Redline();
        }});
        return layout;
    };
    const Layout classic = layoutAt(1);
    const Layout big = layoutAt(2);

    EXPECT_EQ(classic.client.right, 469);
    EXPECT_EQ(classic.client.bottom, 268);
    // A one-pixel tolerance absorbs rounding when template values are scaled. For example, 469 may
    // become 937, 938 or 939.
    const auto twice = [](LONG big, LONG small) { return std::abs(big - 2 * small) <= 1; };
    EXPECT_TRUE(twice(big.client.right, classic.client.right)) << big.client.right;
    EXPECT_TRUE(twice(big.client.bottom, classic.client.bottom)) << big.client.bottom;
    ASSERT_EQ(big.controls.size(), classic.controls.size());
    ASSERT_EQ(classic.controls.size(), 10u);
    // Each template value is converted on its own: a control's place and size are each within a
    // pixel of twice the classic ones.
    for (std::size_t i = 0; i < classic.controls.size(); ++i) {
        const RECT& b = big.controls[i];
        const RECT& c = classic.controls[i];
        EXPECT_TRUE(twice(b.left, c.left) && twice(b.top, c.top) && twice(b.right - b.left, c.right - c.left) &&
                    twice(b.bottom - b.top, c.bottom - c.top))
            << "control " << i << ": " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    }

    // The gauge knows nothing of the scale: its own formulas on the larger client area.
    EXPECT_TRUE(twice(big.gauge.right, classic.gauge.right) && twice(big.gauge.bottom, classic.gauge.bottom));
    for (const Layout* layout : {&classic, &big}) {
        // The redline is recomputed from the gauge's own client size, so at each scale it must
        // match what the dialog reports.
        const gauge::Geometry g = gauge::GeometryFor(layout->gauge.right, layout->gauge.bottom);
        const POINT q = gauge::RimPoint(g, gauge::kRedlineRadians, false);
        EXPECT_EQ(layout->redline.x, q.x);
        EXPECT_EQ(layout->redline.y, q.y);
    }
    // The big redline is not twice the classic one (520 against 516, 61 against 64), because the
    // gauge's formulas are not linear in its size.
    EXPECT_EQ(classic.redline.x, 258);
    EXPECT_EQ(classic.redline.y, 32);
    EXPECT_EQ(big.redline.x, 520);
    EXPECT_EQ(big.redline.y, 61);
}

TEST_F(EngineDlgTest, ScaledIconsAreTheLargestImagesThatFitTheirCell)
{
    const std::pair<double, int> cases[] = {{1, 32}, {1.25, 32}, {1.5, 48}, {2, 48}, {4, 48}};
    const gdi::IconSet& icons = *afx::FindIcon(IDR_MAINFRAME);
    // Fitting returns the largest image no wider than the requested size. Past the largest
    // available image, a bigger cell still gets 48.
    for (auto [scale, size] : cases) {
        gdi::ScopedDisplayScale scaled(scale);
        EXPECT_EQ(icons.Fitting(GetSystemMetrics(SM_CXICON)).width, size) << scale;
    }
    // 8 is smaller than every image, so Fitting falls back to the smallest, 16. For 40 the largest
    // image that fits is 32.
    EXPECT_EQ(icons.Fitting(8).width, 16) << "the smallest when none fits";
    EXPECT_EQ(icons.Fitting(20).width, 20);
    EXPECT_EQ(icons.Fitting(40).width, 32);
}

}  // namespace
