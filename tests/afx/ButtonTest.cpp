// The push button's state table, walked with the mouse and the keyboard.

#include "Harness.h"

#include "afx/CButton.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr UINT kDialog = 9500;
// The button's WM_COMMAND reaches the dialog's log as "command 9501", the string counted below, so
// that string must follow this id.
constexpr int kButton = 9501;
constexpr int kOther = 9502;

class ButtonTest : public AfxTest {
protected:
    void SetUp() override
    {
        // Other sits 30 dialog units below Button; the capture test moves the mouse over it and
        // releases it there.
        RegisterTemplate(kDialog, {Button(kButton, "Button", 10, 10), Button(kOther, "Other", 10, 40)});
    }
};

// One event and what must hold after it: the look, and the commands so far.
struct Move {
    enum What { Down, Up, MoveTo, SpaceDown, SpaceUp, Tab, ClickMessage } what;
    int dx = 0;  // from the button's top-left corner, for the mouse
    int dy = 0;
    // The expected look right after this move, and the running total of the button's commands
    // since the dialog opened.
    bool pressed = false;
    int clicks = 0;
};

TEST_F(ButtonTest, ClicksFollowTheStateTable)
{
    constexpr int in = 5;
    // The offsets count from the button's top-left corner, so a negative dx or dy lands left of or
    // above it; 5 stays inside a 50 × 14 unit button.
    constexpr int out = -5;  // just off the button, on the dialog
    struct Gesture {
        const char* name;
        std::vector<Move> moves;
    } gestures[] = {
        {"down and up inside", {{Move::Down, in, in, true, 0}, {Move::Up, in, in, false, 1}}},
        {"up outside",
         {{Move::Down, in, in, true, 0}, {Move::MoveTo, out, in, false, 0}, {Move::Up, out, in, false, 0}}},
        {"out and back in",
         {{Move::Down, in, in, true, 0},
          {Move::MoveTo, in, out, false, 0},
          {Move::MoveTo, in + 1, in, true, 0},
          {Move::Up, in + 1, in, false, 1}}},
        {"pressed elsewhere, released inside",
         {{Move::Down, out, in, false, 0}, {Move::MoveTo, in, in, false, 0}, {Move::Up, in, in, false, 0}}},
        {"Space", {{Move::SpaceDown, 0, 0, true, 0}, {Move::SpaceUp, 0, 0, false, 1}}},
        {"Space, focus leaves", {{Move::SpaceDown, 0, 0, true, 0}, {Move::Tab, 0, 0, false, 0}, {Move::SpaceUp, 0, 0, false, 0}}},
        {"BM_CLICK", {{Move::ClickMessage, 0, 0, false, 1}}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        LogDialog d(kDialog);
        // The first step focuses the button so that Space, pushed to the dialog's host window,
        // reaches it.
        std::deque<Step> steps{[&] { d.GetDlgItem(kButton)->SetFocus(); }};
        for (std::size_t i = 0; i < g.moves.size(); ++i) {
            const Move& m = g.moves[i];
            // `m` is copied because the step runs later, from the host's feeder, after this loop
            // has finished.
            steps.push_back([&, m] {
                switch (m.what) {
                case Move::Down: Mouse(*d.GetDlgItem(kButton), Kind::MouseDown, m.dx, m.dy); break;
                case Move::Up: Mouse(*d.GetDlgItem(kButton), Kind::MouseUp, m.dx, m.dy); break;
                case Move::MoveTo: Mouse(*d.GetDlgItem(kButton), Kind::MouseMove, m.dx, m.dy); break;
                // Space is pushed as single events so that the pressed look can be checked between
                // down and up; Tab goes as a whole key press.
                case Move::SpaceDown: Push(d, Kind::KeyDown, VK_SPACE); break;
                case Move::SpaceUp: Push(d, Kind::KeyUp, VK_SPACE); break;
                case Move::Tab: Key(d, VK_TAB); break;
                case Move::ClickMessage: d.GetDlgItem(kButton)->SendMessage(BM_CLICK); break;
                }
            });
            // A separate step, so the events pushed by the previous step have been handled before
            // the checks run; `i` is copied for the message.
            steps.push_back([&, m, i] {
                auto* b = static_cast<CButton*>(d.GetDlgItem(kButton));
                EXPECT_EQ(b->IsPressedLook(), m.pressed) << "after move " << i;
                // The count covers the whole gesture: each gesture gets a fresh dialog, so its log
                // starts empty.
                EXPECT_EQ(std::count(d.log.begin(), d.log.end(), "command 9501"), m.clicks) << "after move " << i;
            });
        }
        // After every gesture, pressed or not, the button must have released the mouse.
        steps.push_back([] { EXPECT_EQ(afx::Windows().Capture(), nullptr); });
        Run(d, std::move(steps));
    }
}

TEST_F(ButtonTest, APressedButtonKeepsTheMouseUntilReleased)
{
    LogDialog d(kDialog);
    Run(d, {[&] {
                // Mouse places its coordinates in the dialog's client pixels, so the offsets given
                // relative to Other put the move and the release over Other.
                Mouse(*d.GetDlgItem(kButton), Kind::MouseDown, 5, 5);
                // Released over the other button: the pressed one gets the release.
                Mouse(*d.GetDlgItem(kOther), Kind::MouseMove, 5, 5);
                Mouse(*d.GetDlgItem(kOther), Kind::MouseUp, 5, 5);
            },
            [&] {
                // Neither button produced a command: Button was released outside itself, and Other
                // never received the press.
                EXPECT_THAT(d.log, IsEmpty());
                EXPECT_EQ(FocusId(), kButton);
                // A normal click on Other after that gets through, which shows that the capture
                // ended with the release.
                Click(*d.GetDlgItem(kOther));
            },
            [&] { EXPECT_THAT(d.log, ElementsAre("command 9502")); }});
}

}  // namespace
}  // namespace afxtest
