// The dialog manager's keys: Tab order, Enter and Esc, mnemonics, arrows; and what a disabled
// control does to the focus and to clicks.

#include "Harness.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr UINT kDialog = 9400;
constexpr int kLevelLabel = 9401;
constexpr int kLevel = 9402;
constexpr int kAlpha = 9403;
constexpr int kHidden = 9404;
constexpr int kGamma = 9405;
// Chips's commands reach the log as "command 9406", the string the cases below expect.
constexpr int kChips = 9406;
constexpr int kZeta = 9407;
constexpr int kPlain = 9408;

// Tab stops in order: Level, Alpha, Chips, OK, Cancel. Hidden is invisible, Gamma disabled,
// Zeta no tab stop. Two groups: Alpha .. Plain, and OK, Cancel.
class DialogKeysTest : public AfxTest {
protected:
    void SetUp() override
    {
        afx::DialogItemTemplate hidden = Button(kHidden, "&Hidden", 10, 50);
        // Button always adds WS_VISIBLE, so the bit is cleared after the template is built.
        hidden.style &= ~WS_VISIBLE;
        // Template order sets the tab order and the groups: WS_GROUP on Alpha and on OK starts a
        // group. The Level label comes just before the trackbar so that its mnemonic leads there.
        // Button and Trackbar default to WS_TABSTOP, Zeta passes 0 and has none, and Label has
        // none.
        RegisterTemplate(kDialog, {
                                      Label(kLevelLabel, "&Level:", 10, 10),
                                      Trackbar(kLevel, 60, 10, 100, 16),
                                      Button(kAlpha, "&Alpha", 10, 30, WS_TABSTOP | WS_GROUP),
                                      hidden,
                                      Button(kGamma, "&Gamma", 70, 50, WS_TABSTOP | WS_DISABLED),
                                      Button(kChips, "Fish && &Chips", 70, 30),
                                      Button(kZeta, "&Zeta", 130, 30, 0),
                                      Label(kPlain, "&Plain", 10, 70, SS_LEFT | SS_NOPREFIX),
                                      Button(IDOK, "OK", 70, 90, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
                                      Button(IDCANCEL, "Cancel", 130, 90),
                                  });
    }

    // The dialog with focus on `focus` (0: none) and an empty log.
    void Prepare(LogDialog& d, int focus)
    {
        // A focus of 0 clears the focus through the window manager, leaving no control focused.
        if (focus)
            d.GetDlgItem(focus)->SetFocus();
        else
            afx::Windows().SetFocus(nullptr);
        // The log is cleared so that each case's checks see only what its own key caused.
        d.log.clear();
    }
};

TEST_F(DialogKeysTest, TabAndShiftTabVisitUsableTabStopsInTemplateOrderAndWrap)
{
    struct Case {
        bool shift;
        int focus;
    } cases[] = {{false, kAlpha}, {false, kChips}, {false, IDOK}, {false, IDCANCEL}, {false, kLevel},
                 {true, IDCANCEL}, {true, IDOK},   {true, kChips}};
    LogDialog d(kDialog);
    // The dialog opens with the focus on the trackbar, the first usable tab stop in template
    // order.
    std::deque<Step> steps{[] { EXPECT_EQ(FocusId(), kLevel); }};
    for (const Case& c : cases) {
        // Tab from Level runs Alpha, Chips, OK, Cancel and wraps back to Level. Shift+Tab from
        // Level then wraps backwards to Cancel, and goes on to OK and Chips.
        steps.push_back([&d, this, c] { Key(d, VK_TAB, false, c.shift); });
        steps.push_back([c] { EXPECT_EQ(FocusId(), c.focus); });
    }
    Run(d, std::move(steps));
}

TEST_F(DialogKeysTest, EnterGoesToTheFocusedPushButtonElseToAnEnabledDefaultButtonAndEscToCancel)
{
    struct Case {
        int key;
        int focus;
        bool defaultEnabled;
        const char* command;  // null: none
    } cases[] = {
        {VK_RETURN, kChips, true, "command 9406"},
        {VK_RETURN, IDCANCEL, true, "command 2"},
        {VK_RETURN, kLevel, true, "command 1"},
        {VK_RETURN, 0, true, "command 1"},
        {VK_RETURN, kLevel, false, nullptr},
        {VK_RETURN, kChips, false, "command 9406"},
        {VK_ESCAPE, kChips, true, "command 2"},
        {VK_ESCAPE, 0, true, "command 2"},
    };
    LogDialog d(kDialog);
    // keepOpen turns OK and Cancel into log entries only, so one dialog serves every case.
    d.keepOpen = true;
    std::deque<Step> steps;
    for (const Case& c : cases) {
        steps.push_back([&d, this, c] {
            // OK's enabled state is set in every case, so a case that disables it does not carry
            // over into the next.
            d.GetDlgItem(IDOK)->EnableWindow(c.defaultEnabled);
            // With the focus on a push button, Enter clicks that button (Cancel logs as "command
            // 2"). With the trackbar or no control focused, Enter goes to OK, and to nothing while
            // OK is disabled. Esc always gives Cancel.
            Prepare(d, c.focus);
            Key(d, c.key);
        });
        steps.push_back([&d, c] {
            SCOPED_TRACE(testing::Message() << "key " << c.key << ", focus " << c.focus << ", default enabled "
                                            << c.defaultEnabled);
            if (c.command)
                EXPECT_THAT(d.log, ElementsAre(c.command));
            else
                EXPECT_THAT(d.log, IsEmpty());
        });
    }
    Run(d, std::move(steps));
}

TEST_F(DialogKeysTest, MnemonicsWorkWithAndWithoutAlt)
{
    struct Case {
        int key;
        bool alt;
        int focus;
        const char* command;  // null: none
    } cases[] = {
        {'A', false, kAlpha, "command 9403"},  // a push button: focused and clicked
        {'A', true, kAlpha, "command 9403"},
        {'C', false, kChips, "command 9406"},  // after a literal "&&"
        {'Z', true, kZeta, "command 9407"},    // no tab stop needed
        {'L', false, kLevel, nullptr},         // a label: the next tab stop
        {'L', true, kLevel, nullptr},
        {'F', false, IDOK, nullptr},  // "&&" is no mnemonic
        {'P', false, IDOK, nullptr},  // SS_NOPREFIX
        {'G', true, IDOK, nullptr},   // disabled
        {'H', false, IDOK, nullptr},  // hidden
    };
    LogDialog d(kDialog);
    d.keepOpen = true;
    std::deque<Step> steps;
    for (const Case& c : cases) {
        steps.push_back([&d, this, c] {
            // Every case starts on OK, so a focus still on OK and an empty log mean that the key
            // matched no mnemonic.
            Prepare(d, IDOK);
            Key(d, c.key, c.alt);
        });
        steps.push_back([&d, c] {
            // The key codes here are capital letters, so casting to char prints the letter.
            SCOPED_TRACE(testing::Message() << static_cast<char>(c.key) << (c.alt ? " with Alt" : ""));
            EXPECT_EQ(FocusId(), c.focus);
            if (c.command)
                EXPECT_THAT(d.log, ElementsAre(c.command));
            else
                EXPECT_THAT(d.log, IsEmpty());
        });
    }
    Run(d, std::move(steps));
}

TEST_F(DialogKeysTest, ArrowsGoToAFocusedTrackbarElseMoveWithinTheGroup)
{
    struct Case {
        int from;
        int key;
        int focus;
    } cases[] = {
        {kAlpha, VK_RIGHT, kChips}, {kChips, VK_DOWN, kZeta}, {kZeta, VK_RIGHT, kAlpha}, {kAlpha, VK_LEFT, kZeta},
        {kAlpha, VK_UP, kZeta},     {IDCANCEL, VK_DOWN, IDOK}, {kLevel, VK_RIGHT, kLevel},
    };
    LogDialog d(kDialog);
    std::deque<Step> steps;
    for (const Case& c : cases) {
        steps.push_back([&d, this, c] {
            // Prepare clears the log before each case, so only the last case, the trackbar, leaves
            // entries for the final check.
            Prepare(d, c.from);
            Key(d, c.key);
        });
        steps.push_back([c] { EXPECT_EQ(FocusId(), c.focus) << "from " << c.from << " key " << c.key; });
    }
    // The trackbar keeps the focus and reports to the dialog instead. With the standard trackbar
    // codes, the pair is TB_LINEDOWN (1) taking the position to 1, then TB_ENDTRACK (8).
    steps.push_back([&] { EXPECT_THAT(d.log, ElementsAre("hscroll 1 1 at 0", "hscroll 8 1 at 0")); });
    Run(d, std::move(steps));
}

TEST_F(DialogKeysTest, DisablingTheFocusedControlLeavesNoFocus)
{
    LogDialog d(kDialog);
    // keepOpen keeps the dialog up after Enter's OK, so that Tab can still be tried.
    d.keepOpen = true;
    Run(d, {[&] {
                Prepare(d, kChips);
                d.GetDlgItem(kChips)->EnableWindow(FALSE);
                EXPECT_EQ(FocusId(), 0);
                // With no control focused, Enter goes to the default button, OK.
                Key(d, VK_RETURN);
            },
            [&] {
                EXPECT_THAT(d.log, ElementsAre("command 1"));
                // From no focus, Tab goes to the first tab stop, Level.
                Key(d, VK_TAB);
            },
            [&] { EXPECT_EQ(FocusId(), kLevel); }});
}

TEST_F(DialogKeysTest, ADisabledControlTakesNoClick)
{
    LogDialog d(kDialog);
    Run(d, {[&] {
                Prepare(d, kChips);
                // The click hits the disabled Gamma: no command is logged and the focus stays on
                // Chips.
                Click(*d.GetDlgItem(kGamma));
            },
            [&] {
                EXPECT_THAT(d.log, IsEmpty());
                EXPECT_EQ(FocusId(), kChips);
                // Once Gamma is enabled, the same click both gives the command and takes the
                // focus.
                d.GetDlgItem(kGamma)->EnableWindow(TRUE);
                Click(*d.GetDlgItem(kGamma));
            },
            [&] {
                EXPECT_THAT(d.log, ElementsAre("command 9405"));
                EXPECT_EQ(FocusId(), kGamma);
            }});
}

}  // namespace
}  // namespace afxtest
