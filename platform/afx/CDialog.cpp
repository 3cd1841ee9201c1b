/*
 * Runs modal dialogs built from templates and gives them keyboard navigation. DoModal builds the
 * window and controls hidden, sends WM_INITDIALOG, then shows the dialog and runs the modal loop
 * until EndDialog's flag is set or the window is gone. Commands go through the message map, where
 * IDOK and IDCANCEL end the dialog, and unhandled ones pass to the application. OnHostKey turns
 * raw key events into focus moves, mnemonics, default-button presses and messages to the focused
 * control.
 */
#include "afx/CDialog.h"

#include "afx/CWinApp.h"
#include "afx/Controls.h"
#include "afx/SystemMenu.h"
#include "afx/WindowManager.h"
#include "gdi/Font.h"

#include <algorithm>
#include <cctype>

namespace {

int Scale(int units, int base, int per)
{
    // Rounded to nearest, each template value on its own.
    return (units * base + per / 2) / per;
}

// The mnemonic character of a control's text, upper case, or 0.
int MnemonicOf(const std::string& text)
{
    // A doubled ampersand is a literal one and is skipped. "Save && &Quit" gives 'Q', and a lone
    // trailing '&' gives 0.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

bool IsStatic(CWnd* window)
{
    return (window->SendMessage(WM_GETDLGCODE) & DLGC_STATIC) != 0;
}

bool IsPushButton(LRESULT code)
{
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Visible by its own style: a dialog's controls can take the focus before the dialog is shown.
bool Usable(const CWnd* window)
{
    return (window->GetStyle() & WS_VISIBLE) && window->IsWindowEnabled();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate) {}

CDialog::CDialog(const afx::DialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_nIDTemplate(dialogTemplate.id), m_ownTemplate(dialogTemplate)
{
    m_template = &m_ownTemplate;
}

RECT CDialog::MapDialogRect(short x, short y, short cx, short cy)
{
    gdi::BaseUnits base = gdi::DialogBaseUnits(gdi::Font::Dialog());
    int left = Scale(x, base.x, 4);
    int top = Scale(y, base.y, 8);
    return {left, top, left + Scale(cx, base.x, 4), top + Scale(cy, base.y, 8)};
}

bool CDialog::CreateFromTemplate(const afx::DialogTemplate& t, CWnd* owner)
{
    RECT size = MapDialogRect(0, 0, t.cx, t.cy);
    // The window starts hidden even if the template asks for it visible. DoModal shows it only
    // after initialisation has not ended the dialog.
    CreateWindowObject(owner, t.caption, t.style & ~WS_VISIBLE, t.exStyle, size, 0);
    for (const afx::DialogItemTemplate& item : t.items) {
        std::unique_ptr<CWnd> control = afx::CreateControl(item.className);
        // An item whose class no factory knows is left out, so its id has no control.
        if (!control)
            continue;
        RECT rect = MapDialogRect(item.x, item.y, item.cx, item.cy);
        control->CreateWindowObject(this, item.text, item.style | WS_CHILD, item.exStyle, rect,
                                    static_cast<UINT>(item.id));
        // The last default push button item wins; Enter presses it when the focus is not on a push
        // button.
        if (item.className == "Button" && (item.style & 0xF) == BS_DEFPUSHBUTTON)
            m_defId = item.id;
        AdoptChild(std::move(control));
    }
    return true;
}

INT_PTR CDialog::DoModal()
{
    const afx::DialogTemplate* t = m_template ? m_template : afx::FindDialog(m_nIDTemplate);
    if (!t)
        return -1;
    CWnd* owner = m_pParentWnd;
    if (!owner) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd && app->m_pMainWnd != this && app->m_pMainWnd->m_hWnd)
            owner = app->m_pMainWnd;
    }
    // Taken before the owner is disabled, which clears a focus inside it.
    CWnd* previousFocus = GetFocus();
    bool ownerDisabled = false;
    // An owner that is already disabled is left alone, so the end step does not re-enable it.
    if (owner && owner->m_hWnd && owner->IsWindowEnabled()) {
        owner->EnableWindow(FALSE);
        ownerDisabled = true;
    }
    auto& manager = afx::Windows();

    // The owner is usable again before the dialog's window goes, however the dialog ends.
    const auto end = [&] {
        if (ownerDisabled && owner->m_hWnd)
            owner->EnableWindow(TRUE);
        if (m_hWnd)
            DestroyWindow();
    };
    m_ended = false;
    // Starts as IDCANCEL, so a dialog whose window is destroyed without EndDialog reports a
    // cancel.
    m_result = IDCANCEL;
    try {
        CreateFromTemplate(*t, owner);
        // A nonzero result leaves the first focus to the dialog: the first visible, enabled tab
        // stop in child order.
        if (SendMessage(WM_INITDIALOG) && m_hWnd) {
            std::vector<CWnd*> stops = TabStops();
            if (!stops.empty())
                stops.front()->SetFocus();
        }
        if (m_hWnd && !m_ended)
            manager.ShowWhenIdle(this);
        // EndDialog only sets a flag; this loop notices it, so ending takes effect once control
        // returns here.
        manager.RunModalLoop(this, [this] { return m_ended || !m_hWnd; });
    } catch (...) {
        // The dialog is destroyed while it is still whole, so that its own teardown runs (a device
        // it opened is released) before the error leaves.
        end();
        throw;
    }
    end();
    // The earlier focus is restored only if that window still exists after the dialog's teardown.
    if (previousFocus && manager.IsLive(previousFocus))
        previousFocus->SetFocus();
    return m_result;
}

void CDialog::EndDialog(int nResult)
{
    m_result = nResult;
    m_ended = true;
}

BOOL CDialog::OnInitDialog()
{
    DoDataExchange(nullptr);
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_CLOSE:
        // A close request ends the dialog the same way Cancel does, through whatever handles
        // IDCANCEL.
        SendMessage(WM_COMMAND, IDCANCEL);
        return 0;
    case WM_COMMAND:
        // Commands the dialog does not handle go on to the application.
        if (CWinApp* app = AfxGetApp())
            return app->DispatchMessageMap(message, wParam, lParam).value_or(0);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

std::vector<CWnd*> CDialog::TabStops() const
{
    std::vector<CWnd*> stops;
    for (CWnd* child : Children())
        if (Usable(child) && (child->GetStyle() & WS_TABSTOP))
            stops.push_back(child);
    return stops;
}

void CDialog::MoveFocus(int direction, bool withinGroup)
{
    CWnd* focus = GetFocus();
    std::vector<CWnd*> candidates;
    if (withinGroup) {
        if (!focus || focus->GetParent() != this)
            return;
        const auto& children = Children();
        auto at = std::find(children.begin(), children.end(), focus);
        auto first = at;
        // The group starts at the nearest child at or before the focus that has WS_GROUP, or at
        // the first child. It runs up to the next WS_GROUP child, and labels are skipped.
        while (first != children.begin() && !((*first)->GetStyle() & WS_GROUP))
            --first;
        for (auto it = first; it != children.end(); ++it) {
            if (it != first && ((*it)->GetStyle() & WS_GROUP))
                break;
            if (Usable(*it) && !IsStatic(*it))
                candidates.push_back(*it);
        }
    } else {
        candidates = TabStops();
    }
    if (candidates.empty())
        return;
    auto at = std::find(candidates.begin(), candidates.end(), focus);
    std::size_t n = candidates.size();
    std::size_t next;
    // A focus outside the candidates enters at the first going forward and at the last going back.
    // Adding n keeps the unsigned index from wrapping: with n 3, index 0, going back gives (0 + 3
    // + 2) % 3 = 2.
    if (at == candidates.end())
        next = direction > 0 ? 0 : n - 1;
    else
        next = (static_cast<std::size_t>(at - candidates.begin()) + n + static_cast<std::size_t>(direction > 0 ? 1 : n - 1)) % n;
    candidates[next]->SetFocus();
}

bool CDialog::HandleMnemonic(int key)
{
    const auto& children = Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        CWnd* child = children[i];
        // Only the first usable child in child order with this mnemonic acts.
        if (!Usable(child) || MnemonicOf(child->GetWindowText()) != key)
            continue;
        bool isStatic = IsStatic(child);
        if (isStatic && (child->GetStyle() & SS_NOPREFIX))
            continue;
        if (!isStatic) {
            child->SetFocus();
            if (IsPushButton(child->SendMessage(WM_GETDLGCODE)))
                child->SendMessage(BM_CLICK);
            return true;
        }
        // A label's mnemonic reaches the control after it.
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            if (Usable(children[j]) && (children[j]->GetStyle() & WS_TABSTOP)) {
                children[j]->SetFocus();
                return true;
            }
        }
        // The key counts as handled even when no tab stop follows the label.
        return true;
    }
    return false;
}

void CDialog::SendCommand(int id)
{
    CWnd* control = GetDlgItem(id);
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
}

void CDialog::OnHostKey(const host::InputEvent& event)
{
    CWnd* focus = GetFocus();
    // Keys go only to a focus inside this dialog; a focus elsewhere counts as none.
    if (focus && focus->GetTopLevel() != this)
        focus = nullptr;
    int key = event.key;
    if (event.kind != host::InputEvent::Kind::KeyDown) {
        // Key releases go straight to the focus, which is how a button sees Space come up and
        // clicks.
        if (focus)
            focus->SendMessage(WM_KEYUP, static_cast<WPARAM>(key));
        return;
    }
    // Desktops on Linux keep Alt+Space for their window manager's own menu: Shift+F10 and the
    // Menu key, the keyboard's context-menu keys, open the system menu there.
    if ((event.alt && key == VK_SPACE) || (event.shift && key == VK_F10) || key == VK_APPS) {
        afx::TrackSystemMenu(*this, 0, 0);
        return;
    }
    if (event.alt && key == VK_F4) {
        SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        return;
    }
    LRESULT code = focus ? focus->SendMessage(WM_GETDLGCODE) : 0;
    switch (key) {
    case VK_F1: SendMessage(WM_COMMAND, ID_HELP); return;
    case VK_TAB: MoveFocus(event.shift ? -1 : 1, false); return;
    case VK_ESCAPE: SendCommand(IDCANCEL); return;
    case VK_RETURN:
        // Enter presses the focused push button itself. Otherwise it sends the default id's
        // command, unless that button exists and is disabled.
        if (focus && IsPushButton(code)) {
            SendCommand(focus->GetDlgCtrlID());
        } else if (m_defId) {
            CWnd* button = GetDlgItem(m_defId);
            if (!button || button->IsWindowEnabled())
                SendCommand(m_defId);
        }
        return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        // Controls that want arrows get all eight keys. Otherwise arrows move within the group,
        // and Home, End, Page Up and Page Down are dropped.
        if (focus && (code & DLGC_WANTARROWS))
            focus->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key));
        else if (key == VK_LEFT || key == VK_UP)
            MoveFocus(-1, true);
        else if (key == VK_RIGHT || key == VK_DOWN)
            MoveFocus(1, true);
        return;
    default: break;
    }
    bool wantsChars = focus && (code & DLGC_WANTCHARS);
    // Letters and digits try mnemonics when Alt is held or the focus does not take characters. An
    // unmatched key falls through to the focus.
    if (std::isalnum(key) && (event.alt || !wantsChars) && HandleMnemonic(key))
        return;
    if (focus)
        focus->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key));
}
