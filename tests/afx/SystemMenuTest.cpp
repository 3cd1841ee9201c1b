// The system menu: how it opens, choosing with the keyboard, dismissing it, and the items a
// program appends.

#include "Harness.h"

#include "afx/CMenu.h"
#include "afx/look/Palette.h"
#include "gdi/Color.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One button, 9801, which takes the right clicks and the click that dismisses the menu.
constexpr UINT kDialog = 9800;
// Command id of the appended item; the log prints syscommands in hex, so choosing it shows as
// 0x10.
constexpr UINT kAbout = 16;

class SystemMenuTest : public AfxTest {
protected:
    void SetUp() override { RegisterTemplate(kDialog, {Button(9801, "&Button", 10, 10)}); }

    // A dialog whose system menu ends with a separator and "&About...".
    void Wire(LogDialog& d)
    {
        // Captures the dialog by reference, so it must live through Run. The items go in during
        // OnInitDialog, before the menu can first open.
        d.onInit = [&d] {
            CMenu* menu = d.GetSystemMenu(FALSE);
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, kAbout, "&About...");
            return TRUE;
        };
    }

    // The topmost modal window: the menu's own window while the system menu is open, otherwise the
    // dialog.
    static CWnd* Active() { return afx::Windows().ActiveModal(); }
};

TEST_F(SystemMenuTest, AltSpaceShiftF10TheMenuKeyOrARightClickOpensItAndEscOrAClickElsewhereClosesIt)
{
    enum How { AltSpace, ShiftF10, MenuKey, RightClick };
    enum Close { Esc, ClickOnDialog, AltAgain };
    struct Case {
        How open;
        Close close;
    } cases[] = {{AltSpace, Esc}, {ShiftF10, Esc}, {MenuKey, ClickOnDialog}, {RightClick, Esc},
                 {RightClick, ClickOnDialog}, {AltSpace, AltAgain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << ", close " << c.close);
        LogDialog d(kDialog);
        Wire(d);
        Run(d, {[&] {
                    switch (c.open) {
                    case AltSpace: Key(d, VK_SPACE, true); break;
                    case ShiftF10: Key(d, VK_F10, false, true); break;
                    case MenuKey: Key(d, VK_APPS); break;
                    // The final 3 makes this a right-button press, at 80,30 within the button.
                    case RightClick: Mouse(*d.GetDlgItem(9801), Kind::MouseDown, 80, 30, 3); break;
                    }
                },
                [&] {
                    CWnd* menu = Active();
                    ASSERT_NE(menu, &d);
                    ASSERT_NE(menu, nullptr);
                    EXPECT_EQ(menu->GetOwner(), &d);
                    const host::HeadlessHost::Window* shown = m_host.Find(menu->HostWindow());
                    EXPECT_TRUE(shown->visible);
                    // A popup menu to the desktop, where it was opened: at the click, else at the
                    // dialog's top left.
                    EXPECT_EQ(shown->role.kind, host::WindowRole::Kind::Menu);
                    EXPECT_EQ(shown->role.owner, d.HostWindow());
                    RECT button;
                    d.GetDlgItem(9801)->GetWindowRect(&button);
                    // A right click expects the button's screen corner plus the click offset;
                    // keyboard openings expect 0,0, where the dialog's top left lies here.
                    const host::Point at = c.open == RightClick ? host::Point{button.left + 80, button.top + 30} : host::Point{0, 0};
                    EXPECT_EQ(shown->role.at.x, at.x);
                    EXPECT_EQ(shown->role.at.y, at.y);
                    // Until each draws itself, the server shows the menu's and the dialog's faces.
                    EXPECT_EQ(shown->role.background, gdi::PixelFromColor(look::MenuFace()));
                    EXPECT_EQ(m_host.Find(d.HostWindow())->role.background, gdi::PixelFromColor(look::Face()));
                    if (c.close == Esc)
                        Key(*menu, VK_ESCAPE);
                    else if (c.close == AltAgain)
                        Key(*menu, VK_SPACE, true);
                    else
                        Mouse(*d.GetDlgItem(9801), Kind::MouseDown, 80, 30);
                },
                [&] {
                    EXPECT_EQ(Active(), &d);
                    // One host window left means the menu's window was destroyed, not just hidden.
                    EXPECT_EQ(m_host.Windows().size(), 1u);
                    // An empty log means no item was chosen and the dismissing click never reached
                    // the button as a command.
                    EXPECT_THAT(d.log, IsEmpty());
                }});
    }
}

TEST_F(SystemMenuTest, F10WithoutShiftLeavesItClosed)
{
    LogDialog d(kDialog);
    Wire(d);
    // The second press carries Alt, the flag that opens the menu with Space, yet neither F10 nor
    // Alt+F10 opens it.
    Run(d, {[&] { Key(d, VK_F10); },
            [&] { Key(d, VK_F10, true); },
            [&] {
                EXPECT_EQ(Active(), &d);
                EXPECT_EQ(m_host.Windows().size(), 1u);
            }});
}

TEST_F(SystemMenuTest, TheKeyboardChoosesAnItemForTheOwner)
{
    // The hex values are the standard SC_ codes: 0xf010 move, 0xf020 minimise, 0xf060 close. Up
    // and Down skip grayed items and separators, and Up from the start reaches the last item, the
    // appended one.
    struct Case {
        std::vector<int> keys;
        const char* sent;  // null: nothing
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, "syscommand 0xf010"},           // Restore is grayed
        {{VK_DOWN, VK_DOWN, VK_RETURN}, "syscommand 0xf020"},  //
        {{VK_UP, VK_RETURN}, "syscommand 0x10"},               // the program's item, last
        {{VK_UP, VK_UP, VK_UP, VK_RETURN}, "syscommand 0xf020"},  // over the separators
        {{'A'}, "syscommand 0x10"},
        {{'M'}, "syscommand 0xf010"},
        {{'N'}, "syscommand 0xf020"},
        {{'R', VK_ESCAPE}, nullptr},  // grayed: the menu stays open
        {{VK_RETURN, VK_ESCAPE}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        LogDialog d(kDialog);
        Wire(d);
        // Alt+Space opens the menu, then each key gets its own step, so each is handled in a
        // separate loop pass with the current modal window as target.
        std::deque<Step> steps{[&] { Key(d, VK_SPACE, true); }};
        for (int key : c.keys)
            steps.push_back([this, key] {
                // Fails the case instead of dereferencing null if an earlier key already closed
                // the menu.
                ASSERT_NE(Active(), nullptr);
                Key(*Active(), key);
            });
        steps.push_back([&] {
            // Every case ends with the menu gone, either through a choice or through the trailing
            // Escape.
            EXPECT_EQ(Active(), &d);
            if (c.sent)
                EXPECT_THAT(d.log, ElementsAre(c.sent));
            else
                EXPECT_THAT(d.log, IsEmpty());
        });
        Run(d, std::move(steps));
    }
}

TEST_F(SystemMenuTest, CloseEndsTheDialogWithIdCancel)
{
    LogDialog d(kDialog);
    Wire(d);
    // 'C' picks Close; the dialog turns that syscommand into command 2, IDCANCEL, which ends the
    // loop and is what Run returns.
    INT_PTR result = Run(d, {[&] { Key(d, VK_SPACE, true); }, [&] { Key(*Active(), 'C'); }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_THAT(d.log, ElementsAre("syscommand 0xf060", "command 2"));
}

}  // namespace
}  // namespace afxtest
