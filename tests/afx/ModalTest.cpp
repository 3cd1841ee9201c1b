// Modal loops: the owner is disabled while a dialog runs and enabled before the dialog's window
// goes; nested loops keep every window's timers; a dialog is shown once its queue first empties.

#include "Harness.h"

#include <new>

namespace afxtest {
namespace {

using ::testing::ElementsAre;

constexpr UINT kOuter = 9200;
constexpr UINT kInner = 9210;
constexpr int kOpen = 9201;
constexpr int kOther = 9202;
constexpr int kFirst = 9211;
constexpr int kSecond = 9212;
constexpr int kPosted = 9213;

class ModalTest : public AfxTest {
protected:
    void SetUp() override
    {
        RegisterTemplate(kOuter, {Button(kOpen, "&Open", 10, 10), Button(kOther, "Other", 70, 10)});
        RegisterTemplate(kInner, {Label(-1, "Label", 10, 10), Button(kFirst, "First", 10, 30),
                                  Button(kSecond, "Second", 70, 30)});
    }

    afx::WindowManager& Manager() { return afx::Windows(); }
};

TEST_F(ModalTest, DoModalDisablesTheOwnerEnablesItBeforeDestroyingTheWindowAndReturnsTheResult)
{
    LogDialog outer(kOuter);
    LogDialog inner(kInner, &outer);
    host::WindowId innerWindow = 0;
    INT_PTR innerResult = 0;
    bool ownerEnabledAtDestroy = false;
    outer.onCommand[kOpen] = [&] { innerResult = inner.DoModal(); };
    inner.onInit = [&] {
        EXPECT_FALSE(outer.IsWindowEnabled());
        innerWindow = inner.HostWindow();
        return TRUE;
    };
    inner.onDestroy = [&] { ownerEnabledAtDestroy = outer.IsWindowEnabled(); };

    Run(outer, {[&] { Click(*outer.GetDlgItem(kOpen)); },
                [&] {
                    ASSERT_EQ(Manager().ActiveModal(), &inner);
                    EXPECT_EQ(inner.GetOwner(), &outer);
                    EXPECT_TRUE(m_host.Find(innerWindow)->visible);
                    inner.EndDialog(42);
                },
                [&] {
                    EXPECT_EQ(innerResult, 42);
                    EXPECT_TRUE(ownerEnabledAtDestroy);
                    EXPECT_EQ(inner.m_hWnd, nullptr);
                    EXPECT_EQ(m_host.Find(innerWindow), nullptr);
                    EXPECT_EQ(Manager().ActiveModal(), &outer);
                    // The keyboard is back where it was when the dialog opened.
                    EXPECT_EQ(FocusId(), kOpen);
                }});
}

TEST_F(ModalTest, ANestedLoopKeepsTheOwnersTimersAndDropsItsInput)
{
    LogDialog outer(kOuter);
    LogDialog inner(kInner, &outer);
    outer.onInit = [&] {
        outer.SetTimer(1, 100, nullptr);
        return TRUE;
    };
    outer.onCommand[kOpen] = [&] { inner.DoModal(); };
    Run(outer, {[&] { Click(*outer.GetDlgItem(kOpen)); },
                [&] {
                    ASSERT_EQ(Manager().ActiveModal(), &inner);
                    Click(*outer.GetDlgItem(kOther));
                    Key(outer, 'O');  // the owner's mnemonic
                    Push(outer, Kind::Close);
                    m_host.WaitFor(350);
                },
                [&] {
                    EXPECT_THAT(outer.log, ElementsAre("command 9201", "timer 1 at 100", "timer 1 at 200", "timer 1 at 300"));
                    EXPECT_EQ(Manager().ActiveModal(), &inner);
                    EXPECT_GT(m_host.Find(inner.HostWindow())->raised, 0);  // the modal one comes up
                    EXPECT_TRUE(inner.log.empty());
                }});
}

TEST_F(ModalTest, ADialogIsShownOnlyOnceItsQueueFirstGoesEmpty)
{
    LogDialog d(kInner);
    std::vector<bool> visible;
    auto record = [&] { visible.push_back(m_host.Find(d.HostWindow())->visible); };
    d.onInit = [&] {
        record();
        d.PostMessage(WM_COMMAND, kPosted);
        return TRUE;
    };
    d.onCommand[kPosted] = record;
    Run(d, {record});
    EXPECT_THAT(visible, ElementsAre(false, false, true));
}

TEST_F(ModalTest, EndingInOnInitDialogReturnsWithoutShowingTheWindow)
{
    LogDialog d(kInner);
    d.onInit = [&] {
        d.EndDialog(7);
        return TRUE;
    };
    EXPECT_EQ(Run(d, {}), 7);
    EXPECT_EQ(m_host.presents, 0);
    EXPECT_TRUE(m_host.Windows().empty());
}

TEST_F(ModalTest, TheResultOfInitDialogDecidesTheFirstFocus)
{
    struct Case {
        BOOL result;
        int focusedInInit;
        int focus;
    } cases[] = {
        {TRUE, 0, kFirst},
        {TRUE, kSecond, kFirst},
        {FALSE, kSecond, kSecond},
        {FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << ", focused " << c.focusedInInit);
        LogDialog d(kInner);
        d.onInit = [&] {
            if (c.focusedInInit)
                d.GetDlgItem(c.focusedInInit)->SetFocus();
            return c.result;
        };
        Run(d, {[&] { EXPECT_EQ(FocusId(), c.focus); }});
    }
}

}  // namespace
}  // namespace afxtest

namespace afxtest {
namespace {

// The end of input (the program told to quit) closes every modal window, innermost first, as
// their close boxes would; one that opens meanwhile closes at once; afterwards dialogs run again.
TEST_F(ModalTest, OneEndClosesEveryModalWindowInnermostFirst)
{
    LogDialog outer(kOuter);
    LogDialog inner(kInner, &outer);
    std::vector<std::string> order;
    outer.onCommand[kOpen] = [&] {
        order.push_back("inner " + std::to_string(inner.DoModal()));
        order.push_back("box " + std::to_string(outer.MessageBox("Opened while ending", "Late", MB_OK)));
    };
    int asked = 0;
    m_host.SetFeeder([&] {
        switch (++asked) {
        case 1: Click(*outer.GetDlgItem(kOpen)); return true;
        case 2:
            EXPECT_EQ(Manager().ActiveModal(), &inner);
            m_host.Push(host::InputEvent{Kind::End});
            return true;
        default:
            ADD_FAILURE() << "input was asked for after the end";
            outer.EndDialog(-2);
            return false;
        }
    });
    order.push_back("outer " + std::to_string(outer.DoModal()));
    m_host.SetFeeder(nullptr);
    EXPECT_THAT(order, ElementsAre("inner 2", "box 1", "outer 2"));  // IDCANCEL, IDOK, IDCANCEL

    LogDialog again(kOuter);
    Run(again, {[&] { EXPECT_EQ(Manager().ActiveModal(), &again); }});
}

// Memory running out while a dialog is made or while it runs: the dialog is torn down whole (its
// own teardown releases what it holds), the owner is usable again, and the error goes on to the
// caller, which reports it.
TEST_F(ModalTest, AnErrorInsideADialogDestroysItBeforeItLeavesDoModal)
{
    for (const bool whileMade : {true, false}) {
        SCOPED_TRACE(whileMade ? "while made" : "while running");
        LogDialog outer(kOuter);
        LogDialog inner(kInner, &outer);
        host::WindowId innerWindow = 0;
        bool torn = false;
        bool caught = false;
        outer.onCommand[kOpen] = [&] {
            try {
                inner.DoModal();
            } catch (const std::bad_alloc&) {
                caught = true;
            }
        };
        inner.onInit = [&] {
            innerWindow = inner.HostWindow();
            if (whileMade)
                throw std::bad_alloc();
            return TRUE;
        };
        inner.onCommand[kFirst] = [] { throw std::bad_alloc(); };
        inner.onDestroy = [&] { torn = true; };

        std::deque<Step> steps = {[&] { Click(*outer.GetDlgItem(kOpen)); }};
        if (!whileMade)
            steps.push_back([&] { Click(*inner.GetDlgItem(kFirst)); });
        steps.push_back([&] {
            EXPECT_TRUE(caught);
            EXPECT_TRUE(torn);
            EXPECT_EQ(inner.m_hWnd, nullptr);
            EXPECT_EQ(m_host.Find(innerWindow), nullptr);
            EXPECT_TRUE(outer.IsWindowEnabled());
            EXPECT_EQ(Manager().ActiveModal(), &outer);
            // The loop goes on as before: the owner still takes its input.
            Click(*outer.GetDlgItem(kOther));
        });
        Run(outer, std::move(steps));
        EXPECT_THAT(outer.log, ::testing::Contains("command 9202"));
    }
}

}  // namespace
}  // namespace afxtest
