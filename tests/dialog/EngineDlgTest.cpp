// The real main dialog on the headless host, for what the scenario outputs cannot show: focus,
// the minimised picture, the icons and the system menu.

#include "afx/CMenu.h"
#include "afx/CWinApp.h"
#include "afx/Resources.h"
#include "afx/WindowManager.h"
#include "dialog/CEngineDlg.h"
#include "gdi/IconSet.h"
#include "support/LibraryFixture.h"

#include <gmock/gmock.h>

#include <deque>
#include <functional>

namespace {

// Runs the application with a simulated device; `steps` run one at a time whenever the program
// waits for input, with the main dialog at hand. When they run out the dialog is closed.
class EngineDlgTest : public LibraryFixture {
protected:
    void Run(std::deque<std::function<void(CEngineDlg&)>> steps)
    {
        m_host.SetFeeder([&] {
            if (steps.empty())
                return false;
            auto* dialog = dynamic_cast<CEngineDlg*>(AfxGetApp()->m_pMainWnd);
            auto step = steps.front();
            steps.pop_front();
            step(*dialog);
            return true;
        });
        EXPECT_EQ(AfxWinMain(), 0);
        m_host.SetFeeder(nullptr);
    }
};

TEST(MinimizedIcon, IsCentredWithTruncatingDivision)
{
    std::pair<int, int> cases[] = {{100, 34}, {101, 35}, {33, 1}, {32, 0}, {0, -15}, {36, 2}};
    for (auto [width, x] : cases) {
        EXPECT_EQ(MinimizedIconOrigin(width, width, 32, 32).x, x) << width;
        EXPECT_EQ(MinimizedIconOrigin(width, width, 32, 32).y, x) << width;
    }
}

TEST_F(EngineDlgTest, StartUpFocusesIgnitionOnlyWhenItCompletes)
{
    Run({[](CEngineDlg& d) { EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_IGNITION)); }});

    m_sim->faults.createDevice = true;
    Run({[](CEngineDlg&) {},  // the warning is open: answer it
         [this](CEngineDlg&) {
             afx::WindowManager& manager = afx::WindowManager::Get();
             m_host.Push({host::InputEvent::Kind::KeyDown, manager.ActiveModal()->HostWindow(), 0, 0, 1, VK_RETURN});
         },
         [](CEngineDlg& d) {
             EXPECT_EQ(CWnd::GetFocus(), nullptr);
             EXPECT_FALSE(d.GetDlgItem(IDC_IGNITION)->IsWindowEnabled());
         }});
}

TEST_F(EngineDlgTest, TheDragIconIsTheIconSentWithWmSetIcon)
{
    Run({[](CEngineDlg& d) {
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
                         ASSERT_EQ(shown.Pixel(at.x + x, at.y + y), icon.At(x, y) & 0xFFFFFF) << x << "," << y;
                     }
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

TEST_F(EngineDlgTest, EveryWindowOnScreenShowsTheProgramsIcon)
{
    const gdi::Icon& icon = afx::FindIcon(IDR_MAINFRAME)->ForSize(32);
    const auto expectIcons = [&](std::size_t windows) {
        std::size_t shown = 0;
        for (const auto& [id, window] : m_host.Windows()) {
            if (!window.visible)
                continue;
            ++shown;
            EXPECT_EQ(window.iconWidth, 32) << window.title;
            EXPECT_EQ(window.icon, icon.argb) << window.title;
        }
        EXPECT_EQ(shown, windows);
    };
    Run({[&](CEngineDlg& d) { d.SendMessage(WM_SYSCOMMAND, 16); },
         [&](CEngineDlg&) { expectIcons(2); },  // the main dialog and the About box
         [this](CEngineDlg&) {
             m_host.Push({host::InputEvent::Kind::KeyDown, afx::WindowManager::Get().ActiveModal()->HostWindow(), 0, 0, 1,
                          VK_RETURN});
         }});

    m_sim->faults.createDevice = true;
    Run({[&](CEngineDlg&) { expectIcons(1); },  // the "Device Error" box, before the dialog shows
         [this](CEngineDlg&) {
             m_host.Push({host::InputEvent::Kind::KeyDown, afx::WindowManager::Get().ActiveModal()->HostWindow(), 0, 0, 1,
                          VK_RETURN});
         }});
}

TEST_F(EngineDlgTest, TheSystemMenuGetsTheAboutEntryUnlessItsTextIsEmpty)
{
    Run({[](CEngineDlg& d) {
        const auto& items = d.GetSystemMenu(FALSE)->Items();
        ASSERT_GE(items.size(), 2u);
        EXPECT_EQ(items[items.size() - 2].flags, MF_SEPARATOR);
        EXPECT_EQ(items.back().id, 16u);
        EXPECT_EQ(items.back().text, "&About zorbo...");
    }});

    std::string saved = *afx::FindString(IDS_ABOUTBOX);
    afx::RegisterString(IDS_ABOUTBOX, "");
    Run({[](CEngineDlg& d) { EXPECT_EQ(d.GetSystemMenu(FALSE)->Items().size(), CMenu::SystemMenu().Items().size()); }});
    afx::RegisterString(IDS_ABOUTBOX, saved);
}

TEST_F(EngineDlgTest, TeardownReleasesEverythingOnceAndInOrder)
{
    Run({[](CEngineDlg& d) { d.SendMessage(WM_COMMAND, IDC_IGNITION); },
         [](CEngineDlg& d) {
             EXPECT_NE(d.Effect(), nullptr);
             EXPECT_TRUE(d.DestroyWindow());
             EXPECT_EQ(d.Effect(), nullptr);
             EXPECT_EQ(d.Project(), nullptr);
             EXPECT_EQ(d.Device(), nullptr);
             EXPECT_FALSE(d.DestroyWindow()) << "a second teardown releases nothing";
         }});
    std::vector<std::string> lines = TraceLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
                ::testing::ElementsAre("0 destroy effect=\"Engine\"", "0 close", "0 release"));
    EXPECT_TRUE(m_sim->released);
}

}  // namespace
