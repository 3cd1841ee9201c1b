// Message maps: lookup by message, command id and code along the chain of maps; what no map
// names reaches DefWindowProc; Default() works on the message being handled.

#include "Harness.h"

namespace afxtest {
namespace {

using ::testing::ElementsAre;

constexpr UINT kDialog = 9000;
constexpr int kCommand = 9001;
constexpr int kButton = 9002;
// A message no map names, sent from inside OnSysCommand.
constexpr UINT kNested = WM_USER + 1;

// The middle of a three-map chain (CDialog, this, Derived).
class BaseDialog : public CDialog {
public:
    BaseDialog() : CDialog(kDialog) {}
    std::vector<std::string> log;

    void OnTimer(UINT id) { log.push_back("base timer " + std::to_string(id)); }
    void OnBaseCancel()
    {
        log.push_back("base cancel");
        // This is reached only in BaseDialog itself; DerivedDialog's map has its own IDCANCEL
        // entry.
        EndDialog(IDCANCEL);
    }
    void OnOK() override { log.push_back("OnOK"); }
    void OnSysCommand(UINT, LPARAM)
    {
        log.push_back("syscommand");
        SendMessage(kNested);  // handled in between: Default() must still see WM_SYSCOMMAND
        if (callDefault)
            Default();
    }
    // Logs the messages that reach default processing, then passes each one on to CDialog's
    // default processing.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            log.push_back("default command " + std::to_string(LOWORD(wParam)) + " code " + std::to_string(HIWORD(wParam)));
        else if (message == WM_SYSCOMMAND)
            log.push_back("default syscommand");
        else if (message == kNested || message == WM_USER + 9)
            log.push_back("default user " + std::to_string(message - WM_USER));
        // Every message, logged or not, goes on to CDialog's default handling.
        return CDialog::DefWindowProc(message, wParam, lParam);
    }

    bool callDefault = false;

    DECLARE_MESSAGE_MAP()
};

// Lookup reaches this map after DerivedDialog's and before CDialog's.
BEGIN_MESSAGE_MAP(BaseDialog, CDialog)
    ON_WM_TIMER()
    ON_WM_SYSCOMMAND()
    ON_COMMAND(IDCANCEL, OnBaseCancel)
END_MESSAGE_MAP()

class DerivedDialog : public BaseDialog {
public:
    void OnCommandItem() { log.push_back("command item"); }
    void OnButton() { log.push_back("button"); }
    void OnDerivedCancel()
    {
        log.push_back("derived cancel");
        EndDialog(3);
    }

    DECLARE_MESSAGE_MAP()
};

// An entry here is found before an entry for the same id in BaseDialog or CDialog.
BEGIN_MESSAGE_MAP(DerivedDialog, BaseDialog)
    ON_COMMAND(kCommand, OnCommandItem)
    ON_BN_CLICKED(kButton, OnButton)
    ON_COMMAND(IDCANCEL, OnDerivedCancel)
END_MESSAGE_MAP()

class MessageMapTest : public AfxTest {
protected:
    void SetUp() override { RegisterTemplate(kDialog, {Button(kButton, "Button", 10, 10)}); }
};

TEST_F(MessageMapTest, EntriesAreFoundByIdAndCodeFromTheMostDerivedMapDown)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        const char* handledBy;
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(kCommand, 0), "command item"},
        {WM_COMMAND, MAKEWPARAM(kButton, BN_CLICKED), "button"},
        {WM_COMMAND, MAKEWPARAM(kButton, 1), "default command 9002 code 1"},  // another notification
        {WM_COMMAND, MAKEWPARAM(kCommand + 10, 0), "default command 9011 code 0"},
        {WM_COMMAND, IDCANCEL, "derived cancel"},  // shadows the entries of both bases
        {WM_COMMAND, IDOK, "OnOK"},                // CDialog's entry, through the virtual
        {WM_TIMER, 7, "base timer 7"},
        {WM_USER + 9, 0, "default user 9"},
    };
    DerivedDialog d;
    // All the cases share one step. IDCANCEL calls EndDialog(3), yet the cases after it are still
    // handled before the loop ends.
    INT_PTR result = Run(d, {[&] {
        for (const Case& c : cases) {
            d.log.clear();
            d.SendMessage(c.message, c.wParam);
            EXPECT_THAT(d.log, ElementsAre(c.handledBy)) << c.handledBy;
        }
    }});
    // The 3 comes from OnDerivedCancel; IDOK's OnOK only logs, so it does not end the dialog
    // first.
    EXPECT_EQ(result, 3);
}

TEST_F(MessageMapTest, DefaultRunsTheDefaultProcessingOfTheMessageBeingHandled)
{
    BaseDialog d;
    INT_PTR result = Run(d, {[&] {
                                 EXPECT_EQ(d.Default(), 0);  // outside any message: nothing
                                 // Without Default(), WM_SYSCOMMAND stops in OnSysCommand and the
                                 // dialog stays open; only the nested message reaches
                                 // DefWindowProc.
                                 d.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
                                 EXPECT_THAT(d.log, ElementsAre("syscommand", "default user 1"));
                             },
                             [&] {
                                 ASSERT_EQ(afx::Windows().ActiveModal(), &d);
                                 d.log.clear();
                                 d.callDefault = true;
                                 // Now Default(), called after the nested message returns, still
                                 // sends WM_SYSCOMMAND on to DefWindowProc, and the close reaches
                                 // BaseDialog's own IDCANCEL entry.
                                 d.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
                                 // SC_CLOSE → WM_CLOSE → IDCANCEL
                                 EXPECT_THAT(d.log, ElementsAre("syscommand", "default user 1", "default syscommand",
                                                                "base cancel"));
                             }});
    // The result comes from EndDialog(IDCANCEL) in OnBaseCancel.
    EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
}  // namespace afxtest
