#pragma once
// What the framework tests share: a headless host whose feeder runs a test's steps one at a
// time whenever the loop waits for input, a dialog that logs what reaches it, templates made
// in a line, and input aimed at controls.

#include "afx/CDialog.h"
#include "afx/CWinApp.h"
#include "host/headless/HeadlessHost.h"

#include <gmock/gmock.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace afxtest {

using Kind = host::InputEvent::Kind;
using Step = std::function<void()>;

// Logs commands ("command 9001", with " code N" when not BN_CLICKED), timers ("timer 1 at 55"),
// trackbar notifications ("hscroll CODE POS at MS"), system commands ("syscommand 0xf060") and,
// when asked, paints ("paint").
class LogDialog : public CDialog {
public:
    explicit LogDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

    std::vector<std::string> log;
    bool logPaint = false;
    bool keepOpen = false;  // OK and Cancel only log; the harness clears it when the steps run out
    std::function<BOOL()> onInit;  // the result of WM_INITDIALOG, after the base's processing
    std::function<void()> onDestroy;
    std::map<int, std::function<void()>> onCommand;  // instead of the default processing

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDestroyWindow() override;
};

afx::DialogItemTemplate Button(int id, const std::string& text, short x, short y, DWORD style = WS_TABSTOP);
afx::DialogItemTemplate Label(int id, const std::string& text, short x, short y, DWORD style = SS_LEFT);
afx::DialogItemTemplate Trackbar(int id, short x, short y, short cx, short cy, DWORD style = WS_TABSTOP);
// A captioned dialog with a system menu, `cx` × `cy` dialog units.
void RegisterTemplate(UINT id, std::vector<afx::DialogItemTemplate> items, short cx = 240, short cy = 120);

class AfxTest : public ::testing::Test {
protected:
    // Nothing may outlive a test in the framework's one window manager.
    void TearDown() override;

    // Runs `dialog` modally. When the steps run out, the innermost modal window is closed as
    // its close box would close it, until DoModal returns.
    INT_PTR Run(CDialog& dialog, std::deque<Step> steps);

    // Input to `top`'s host window.
    void Key(const CWnd& top, int key, bool alt = false, bool shift = false);  // down and up
    void Push(const CWnd& top, Kind kind, int key = 0, bool alt = false, bool shift = false);
    // `control` is a child: (dx, dy) from its top-left corner, in its top-level's client pixels.
    void Mouse(CWnd& control, Kind kind, int dx, int dy, int button = 1);
    void Click(CWnd& control);  // down and up at its centre

    static int FocusId();  // the focused control's id, 0 for none

    host::HeadlessHost m_host;
    host::ScopedHost m_installed{m_host};
    CWinApp m_app;  // the windows' manager
};

}  // namespace afxtest
