// MessageBox(MB_OK | MB_ICONWARNING) from a dialog: modal to it, its caption, text and icon,
// and the keys that answer it.

#include "Harness.h"

#include "afx/MessageBox.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;

constexpr UINT kDialog = 9700;
constexpr int kWarn = 9701;
// The text the layout test uses to find the box's text control among its children.
constexpr const char* kText = "The device is not ready.";

class MessageBoxTest : public AfxTest {
protected:
    void SetUp() override { RegisterTemplate(kDialog, {Button(kWarn, "&Warn", 10, 10)}); }

    // A dialog whose Warn button opens the box and logs its answer.
    void Wire(LogDialog& d)
    {
        // MessageBox runs a nested modal loop inside this command handler, so "answer" is logged
        // only after the box closes; `d` outlives the Run that calls this.
        d.onCommand[kWarn] = [&d] {
            int answer = d.MessageBox(kText, "Device Error", MB_OK | MB_ICONWARNING);
            d.log.push_back("answer " + std::to_string(answer));
        };
    }

    // Null whenever the active modal window is not a message box, for example once the box has
    // closed and the dialog is modal again.
    static afx::CMessageBox* Box() { return dynamic_cast<afx::CMessageBox*>(afx::Windows().ActiveModal()); }
};

TEST_F(MessageBoxTest, ItIsModalToItsOwnerWithCaptionTextIconAndOkBelow)
{
    LogDialog d(kDialog);
    Wire(d);
    // The second step runs while the box's nested loop is waiting for input.
    Run(d, {[&] { Click(*d.GetDlgItem(kWarn)); },
            [&] {
                afx::CMessageBox* box = Box();
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->GetOwner(), &d);
                // The owner stays disabled for as long as the box is up.
                EXPECT_FALSE(d.IsWindowEnabled());
                EXPECT_EQ(m_host.Find(box->HostWindow())->title, "Device Error");
                EXPECT_TRUE(m_host.Find(box->HostWindow())->visible);

                CWnd* icon = nullptr;
                CWnd* text = nullptr;
                for (CWnd* child : box->Children()) {
                    // The icon is the static child with the SS_ICON type; the text control is
                    // found by matching kText.
                    if ((child->GetStyle() & SS_TYPEMASK) == SS_ICON && child->GetDlgCtrlID() != IDOK)
                        icon = child;
                    else if (child->GetWindowText() == kText)
                        text = child;
                }
                ASSERT_NE(icon, nullptr);
                ASSERT_NE(text, nullptr);
                CWnd* ok = box->GetDlgItem(IDOK);
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(ok->GetWindowText(), "OK");
                EXPECT_EQ(CWnd::GetFocus(), ok);
                EXPECT_NE(afx::FindIcon(afx::kExclamationIconId), nullptr);

                RECT i, t, o, client;
                icon->GetWindowRect(&i);
                text->GetWindowRect(&t);
                ok->GetWindowRect(&o);
                box->GetClientRect(&client);
                EXPECT_LE(i.right, t.left);
                EXPECT_LE(std::max(i.bottom, t.bottom), o.top);
                // A centred button has left + right equal to the client width; the tolerance of 1
                // allows for odd widths.
                EXPECT_LE(std::abs((o.left + o.right) - client.right), 1);  // centred
                Key(*box, VK_RETURN);
            },
            [&] {
                // Once the box has closed, the dialog is modal again, enabled, and the focus is
                // back on Warn.
                EXPECT_EQ(afx::Windows().ActiveModal(), &d);
                EXPECT_TRUE(d.IsWindowEnabled());
                EXPECT_EQ(FocusId(), kWarn);
                // The answer is 1, IDOK.
                EXPECT_THAT(d.log, ElementsAre("command 9701", "answer 1"));
            }});
}

TEST_F(MessageBoxTest, EnterSpaceEscAndTheCloseBoxEachAnswerOk)
{
    struct Case {
        const char* name;
        Kind kind;
        int key;
    } cases[] = {
        {"Enter", Kind::KeyDown, VK_RETURN},
        {"Space", Kind::KeyDown, VK_SPACE},
        {"Esc", Kind::KeyDown, VK_ESCAPE},
        {"close box", Kind::Close, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogDialog d(kDialog);
        Wire(d);
        Run(d, {[&] { Click(*d.GetDlgItem(kWarn)); },
                [&] {
                    ASSERT_NE(Box(), nullptr);
                    // Keys are sent as a down and up pair; the close box is a single Close event.
                    if (c.kind == Kind::KeyDown)
                        Key(*Box(), c.key);
                    else
                        Push(*Box(), c.kind);
                },
                [&] {
                    EXPECT_EQ(Box(), nullptr);
                    EXPECT_THAT(d.log, ElementsAre("command 9701", "answer 1"));
                }});
    }
}

}  // namespace
}  // namespace afxtest
