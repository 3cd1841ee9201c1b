/*
 * Gives the framework tests a dialog that records messages and a runner that drives a modal loop
 * through a queue of steps. LogDialog's WindowProc appends a text line to `log` for commands,
 * timers, trackbar scrolls, system commands and, on request, paints; `onCommand`, `onInit`,
 * `onDestroy` and `keepOpen` let a test change the handling. AfxTest::Run gives the headless host
 * a feeder that runs one step per call and, once the queue is empty, lets the active modal dialog
 * close, forcing it shut after 20 tries. The input helpers build host input events aimed at a
 * control's top-level host window, and TearDown checks that no window, focus or capture is left
 * over.
 */
#include "Harness.h"

#include <cstdio>

namespace afxtest {
namespace {

std::string Hex(WPARAM value)
{
    char text[16];
    // The cast to unsigned keeps only the low 32 bits of WPARAM; SC_CLOSE, for example, prints as
    // "0xf060".
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

}  // namespace

BOOL LogDialog::OnInitDialog()
{
    // The base class's processing always runs first; a test's `onInit` can only replace the value
    // it returns.
    BOOL result = CDialog::OnInitDialog();
    return onInit ? onInit() : result;
}

void LogDialog::OnOK()
{
    // With keepOpen set, OK only leaves the "command 1" entry that WindowProc has already logged.
    if (!keepOpen)
        CDialog::OnOK();
}

void LogDialog::OnCancel()
{
    if (!keepOpen)
        CDialog::OnCancel();
}

void LogDialog::OnDestroyWindow()
{
    if (onDestroy)
        onDestroy();
}

LRESULT LogDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The time is read once per message and used by the timer and hscroll entries.
    std::string now = std::to_string(host::Current().NowMs());
    switch (message) {
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        WORD code = HIWORD(wParam);
        // A code of 0, BN_CLICKED, is left out: "command 9001", but "command 9002 code 1".
        log.push_back("command " + std::to_string(id) + (code ? " code " + std::to_string(code) : ""));
        if (auto it = onCommand.find(id); it != onCommand.end()) {
            // The handler is copied before the call, so it stays alive even if it changes
            // `onCommand` while running.
            auto action = it->second;
            action();
            // A handled command returns here, skipping CDialog's own processing, so, for example,
            // IDOK mapped in `onCommand` does not end the dialog.
            return 0;
        }
        break;
    }
    case WM_TIMER: log.push_back("timer " + std::to_string(wParam) + " at " + now); break;
    case WM_HSCROLL:
        log.push_back("hscroll " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)) + " at " + now);
        break;
    case WM_SYSCOMMAND: log.push_back("syscommand " + Hex(wParam)); break;
    case WM_PAINT:
        if (logPaint)
            log.push_back("paint");
        break;
    default: break;
    }
    // Every message, logged or not, and every command without an `onCommand` entry goes on to
    // CDialog.
    return CDialog::WindowProc(message, wParam, lParam);
}

afx::DialogItemTemplate Button(int id, const std::string& text, short x, short y, DWORD style)
{
    // The size is fixed at 50 × 14 dialog units, and WS_VISIBLE is always added to `style`.
    return {"Button", id, text, x, y, 50, 14, WS_VISIBLE | style};
}

afx::DialogItemTemplate Label(int id, const std::string& text, short x, short y, DWORD style)
{
    // Labels are 40 × 8 dialog units; passing SS_NOPREFIX in `style` drops their mnemonic.
    return {"Static", id, text, x, y, 40, 8, WS_VISIBLE | style};
}

afx::DialogItemTemplate Trackbar(int id, short x, short y, short cx, short cy, DWORD style)
{
    return {"msctls_trackbar32", id, "", x, y, cx, cy, WS_VISIBLE | TBS_HORZ | TBS_NOTICKS | style};
}

void RegisterTemplate(UINT id, std::vector<afx::DialogItemTemplate> items, short cx, short cy)
{
    afx::DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.caption = "Test " + std::to_string(id);
    // DS_SETFONT makes the dialog use `fontName`, whose base units are what dialog units are
    // mapped through.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.fontName = "MS Sans Serif";
    t.items = std::move(items);
    afx::RegisterDialog(std::move(t));
}

void AfxTest::TearDown()
{
    auto& manager = afx::Windows();
    EXPECT_TRUE(manager.TopLevels().empty());
    EXPECT_EQ(manager.ActiveModal(), nullptr);
    EXPECT_EQ(manager.Focus(), nullptr);
    EXPECT_EQ(manager.Capture(), nullptr);
}

INT_PTR AfxTest::Run(CDialog& dialog, std::deque<Step> steps)
{
    int closings = 0;
    // Each call runs at most one step and returns true while steps remain, so each step sees the
    // effects of the one before it.
    m_host.SetFeeder([&] {
        if (!steps.empty()) {
            Step step = std::move(steps.front());
            steps.pop_front();
            step();
            return true;
        }
        CWnd* modal = afx::Windows().ActiveModal();
        // Clearing keepOpen lets the close request that follows actually end a LogDialog.
        if (auto* logged = dynamic_cast<LogDialog*>(modal))
            logged->keepOpen = false;
        // A window that ignores its close box would hang the test.
        if (++closings > 20) {
            ADD_FAILURE() << "the modal window does not close";
            if (auto* stuck = dynamic_cast<CDialog*>(modal))
                stuck->EndDialog(-2);
        }
        return false;
    });
    INT_PTR result = dialog.DoModal();
    // The feeder captures `steps` and `closings`, locals of this call, by reference, so it must be
    // removed before they go out of scope.
    m_host.SetFeeder(nullptr);
    // Any steps left mean that the dialog closed before the test finished.
    EXPECT_TRUE(steps.empty()) << steps.size() << " steps did not run";
    return result;
}

void AfxTest::Push(const CWnd& top, Kind kind, int key, bool alt, bool shift)
{
    // The event goes to `top`'s host window; the dialog manager routes it on from there.
    host::InputEvent e{kind, top.HostWindow()};
    e.key = key;
    e.alt = alt;
    e.shift = shift;
    m_host.Push(e);
}

void AfxTest::Key(const CWnd& top, int key, bool alt, bool shift)
{
    Push(top, Kind::KeyDown, key, alt, shift);
    Push(top, Kind::KeyUp, key, alt, shift);
}

void AfxTest::Mouse(CWnd& control, Kind kind, int dx, int dy, int button)
{
    RECT r;
    control.GetWindowRect(&r);
    CWnd* top = control.GetTopLevel();
    // The control's window rectangle is in its top-level's client pixels, so adding (dx, dy) aims
    // at that point in the host window.
    host::InputEvent e{kind, top->HostWindow(), r.left + dx, r.top + dy, button};
    m_host.Push(e);
}

void AfxTest::Click(CWnd& control)
{
    RECT r;
    control.GetWindowRect(&r);
    // Half the width and height, rounded down by integer division.
    int dx = (r.right - r.left) / 2;
    int dy = (r.bottom - r.top) / 2;
    Mouse(control, Kind::MouseDown, dx, dy);
    Mouse(control, Kind::MouseUp, dx, dy);
}

int AfxTest::FocusId()
{
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}

}  // namespace afxtest
