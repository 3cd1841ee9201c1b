/*
 * Implements the push button by answering window messages itself. DefWindowProc drives a
 * three-state machine (idle, tracking the mouse, holding Space) and keeps a pressed flag, which
 * Paint passes to the shared button look. Every click path goes through Click, which notifies the
 * parent. Whether the button looks like the dialog's default depends on where the focus is among
 * its siblings.
 */
#include "afx/CButton.h"

#include "afx/CPaintDC.h"
#include "afx/CWinApp.h"
#include "afx/look/Button.h"

namespace {

bool Inside(const CWnd& window, LPARAM where)
{
    RECT client;
    window.GetClientRect(&client);
    // Signed 16-bit coordinates are needed because a captured mouse reports positions left of or
    // above the window as negative values, and those must count as outside.
    int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(where)));
    int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(where)));
    return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

bool IsDefPushStyle(const CWnd* window)
{
    // The low four style bits hold the button type, so other style flags cannot hide
    // BS_DEFPUSHBUTTON.
    return (window->GetStyle() & 0xF) == BS_DEFPUSHBUTTON;
}

}  // namespace

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& manager = afx::Windows();
    switch (message) {
    case WM_GETDLGCODE:
        // The dialog reads this code to tell push buttons apart for Enter and mnemonic clicks.
        return DLGC_BUTTON | (IsDefaultLook() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus();
        manager.SetCapture(this);
        m_state = State::Tracking;
        SetPressed(true);
        return 0;
    case WM_MOUSEMOVE:
        // While tracking, the look follows the pointer: pressed over the button and raised outside
        // it. The click itself is decided only on release.
        if (m_state == State::Tracking)
            SetPressed(Inside(*this, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (m_state != State::Tracking)
            return 0;
        manager.SetCapture(nullptr);
        m_state = State::Idle;
        SetPressed(false);
        if (Inside(*this, lParam))
            Click();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && m_state == State::Idle) {
            m_state = State::Spacing;
            SetPressed(true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && m_state == State::Spacing) {
            m_state = State::Idle;
            SetPressed(false);
            Click();
        }
        return 0;
    case BM_CLICK:
        Click();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (message == WM_KILLFOCUS && m_state == State::Spacing) {
            m_state = State::Idle;
            SetPressed(false);
        }
        // The default look moves with the focus, so every button of the dialog repaints.
        if (CWnd* parent = GetParent())
            for (CWnd* sibling : parent->Children())
                sibling->Invalidate();
        return 0;
    case WM_ENABLE:
        // Disabling cancels a drag or a Space press in progress and clears the pressed look
        // without going through SetPressed. The Invalidate below repaints in either case.
        if (!wParam) {
            if (m_state == State::Tracking)
                manager.SetCapture(nullptr);
            m_state = State::Idle;
            m_pressed = false;
        }
        Invalidate();
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CButton::Click()
{
    // The control id goes in the low word and BN_CLICKED in the high word, matching what the
    // parent's message map compares.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

void CButton::SetPressed(bool pressed)
{
    // Repaints only on a real change, so repeated moves inside the button do not invalidate it
    // each time.
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    Invalidate();
}

bool CButton::IsDefaultLook() const
{
    CWnd* focus = GetFocus();
    if (focus == this)
        return true;
    // The dialog's default button looks default unless another push button has the focus.
    bool focusOnButton = focus && focus->GetParent() == GetParent() && dynamic_cast<CButton*>(focus);
    return IsDefPushStyle(this) && !focusOnButton;
}

void CButton::Paint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    look::ButtonLook look;
    look.text = GetWindowText();
    look.pressed = m_pressed;
    look.isDefault = IsDefaultLook();
    look.focused = GetFocus() == this;
    look.enabled = IsWindowEnabled();
    look::DrawButton(dc, client, look);
}
