/*
 * Implements the window object. Its handle is its own address, registered with the application's
 * window manager, and each window paints into its own pixel surface. Top-level windows also get a
 * host window; children are listed by their parent and copied onto the top-level surface by
 * Compose. WindowProc records the current message for Default, tries the message map, then falls
 * back to DefWindowProc. MarkDrawn grows a dirty rectangle that TakeDrawn hands out once.
 */
#include "afx/CWnd.h"

#include "afx/CMenu.h"
#include "afx/CPaintDC.h"
#include "afx/CWinApp.h"
#include "afx/Resources.h"
#include "afx/SystemMenu.h"
#include "afx/look/Edges.h"
#include "afx/WinUser.h"
#include "afx/look/Palette.h"
#include "gdi/DisplayScale.h"
#include "gdi/IconSet.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

afx::WindowManager& Manager()
{
    return afx::Windows();
}

// What a minimised window shows around its icon.
constexpr COLORREF kDesktop = RGB(0, 128, 128);

}  // namespace

namespace afx {

// Copies a child's surface, or only the given part of it in the child's own coordinates, onto the
// composed surface at the child's window rect. The part is first cut to the child's surface, then
// columns are clipped to the composed width and rows outside its height are skipped. Example: a
// 50-wide child at left -10 fills target columns 0..40 from source column 10.
void ComposeChild(gdi::Surface& composed, CWnd& child, std::optional<RECT> part)
{
    RECT r;
    child.GetWindowRect(&r);
    const gdi::Surface& s = child.Surface();
    const RECT within = gdi::Intersection(part.value_or(RECT{0, 0, s.Width(), s.Height()}), RECT{0, 0, s.Width(), s.Height()});
    const int left = std::max<int>(r.left + within.left, 0);
    const int right = std::min<int>(r.left + within.right, composed.Width());
    if (left >= right)
        return;
    for (int y = within.top; y < within.bottom; ++y) {
        const int ty = r.top + y;
        if (ty < 0 || ty >= composed.Height())
            continue;
        std::copy(s.Row(y) + (left - r.left), s.Row(y) + (right - r.left), composed.Row(ty) + left);
    }
}

gdi::Surface Compose(CWnd& top)
{
    gdi::Surface composed = top.Surface();
    // A minimised window's surface has the iconic size, so no children are copied onto it.
    if (top.IsIconic())
        return composed;
    for (CWnd* child : top.Children()) {
        // Visible children are copied in list order, so a later child covers an earlier one.
        if (child->IsWindowVisible())
            ComposeChild(composed, *child);
    }
    return composed;
}

}  // namespace afx

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // A window still here when its object goes is being unwound past (memory ran out): its
    // teardown may fail the same way, and a destructor must not throw.
    try {
        if (m_hWnd)
            CWnd::DestroyWindow();
    } catch (...) {
    }
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    auto* window = reinterpret_cast<CWnd*>(hWnd);
    // A handle is only a cast address; one the manager no longer holds as live gives nullptr.
    return Manager().IsLive(window) ? window : nullptr;
}

BOOL CWnd::CreateWindowObject(CWnd* parent, const std::string& text, DWORD style, DWORD exStyle, const RECT& rect,
                              UINT id)
{
    assert(!m_hWnd);
    m_text = text;
    m_style = style;
    m_exStyle = exStyle;
    m_id = id;
    // A child keeps rect in its parent's coordinates; a top-level window keeps only the size, at
    // 0,0, and treats the parent as its owner.
    if (style & WS_CHILD) {
        assert(parent);
        m_parent = parent;
        m_rect = rect;
        parent->m_children.push_back(this);
    } else {
        m_owner = parent;
        m_rect = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    }
    m_hWnd = reinterpret_cast<HWND>(this);
    ResizeSurface();
    m_invalid = true;
    Manager().Register(this);
    if (IsTopLevel()) {
        // An owned window with a caption is a dialog over its owner; one without is a popup menu
        // at `rect`'s top left in the owner's client area.
        host::WindowRole role;
        if (m_owner && m_owner->m_hostWindow) {
            role.owner = m_owner->m_hostWindow;
            role.kind = (style & WS_CAPTION) ? host::WindowRole::Kind::Dialog : host::WindowRole::Kind::Menu;
            role.at = {rect.left, rect.top};
        }
        const COLORREF face = role.kind == host::WindowRole::Kind::Menu ? look::MenuFace() : look::Face();
        role.background = gdi::PixelFromColor(face);
        m_hostWindow = host::Current().CreateWindow(text, m_rect.right, m_rect.bottom, role);
        // The application's icon (resource 128 by convention) until the window sets its own.
        if (const gdi::IconSet* icons = afx::FindIcon(afx::kApplicationIconId))
            ShowHostIcon(*icons);
    }
    // Only top-level windows are shown through the host; a child appears when its top-level window
    // is composed.
    if ((style & WS_VISIBLE) && IsTopLevel())
        host::Current().Show(m_hostWindow, true);
    return TRUE;
}

void CWnd::ShowHostIcon(const gdi::IconSet& icons)
{
    if (!m_hostWindow)
        return;
    // The application's icon goes to the desktop in the full-colour sizes drawn for it, when
    // there are such; any other icon in the sizes it has.
    const auto* desktop = &icons == afx::FindIcon(afx::kApplicationIconId) ? afx::FindDesktopIcon() : nullptr;
    std::vector<host::Image> sizes;
    if (desktop) {
        for (const afx::DesktopIconImage& image : *desktop)
            sizes.push_back(host::Image{image.width, image.height, image.width, image.argb});
    } else {
        for (const gdi::Icon& icon : icons.images)
            sizes.push_back(host::Image{icon.width, icon.height, icon.width, icon.argb.data()});
    }
    host::Current().SetIcon(m_hostWindow, sizes);
}

void CWnd::AdoptChild(std::unique_ptr<CWnd> child)
{
    m_owned.push_back(std::move(child));
}

// WM_DESTROY and OnDestroyWindow run while the children still exist. Then the children are
// destroyed depth-first, the objects from AdoptChild are freed, and the window is unregistered and
// unlinked from its parent. The parent's whole surface is then marked drawn.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    SendMessage(WM_DESTROY);
    OnDestroyWindow();
    // Iterates over a copy because each child's DestroyWindow erases it from this list.
    for (CWnd* child : std::vector<CWnd*>(m_children))
        child->DestroyWindow();
    m_children.clear();
    m_owned.clear();
    Manager().Unregister(this);
    if (m_parent) {
        std::erase(m_parent->m_children, this);
        m_parent->MarkDrawn();
    }
    if (m_hostWindow)
        host::Current().DestroyWindow(m_hostWindow);
    m_hostWindow = 0;
    m_hWnd = nullptr;
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // Searches direct children only; the first matching id wins, and no match gives nullptr.
    for (CWnd* child : m_children)
        if (static_cast<int>(child->m_id) == id)
            return child;
    return nullptr;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

void CWnd::SetWindowText(LPCTSTR text)
{
    m_text = text ? text : "";
    if (m_hostWindow)
        host::Current().SetTitle(m_hostWindow, m_text);
    // A child repaints to show the new text; a top-level window shows it as the host title.
    if (m_parent)
        Invalidate();
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    // The result is the visibility before the call, whether or not it changed.
    bool was = (m_style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    if (show)
        m_style |= WS_VISIBLE;
    else
        m_style &= ~WS_VISIBLE;
    if (was != show) {
        if (m_hostWindow)
            host::Current().Show(m_hostWindow, show);
        Invalidate();
        MarkDrawn();
        if (m_parent)
            m_parent->MarkDrawn();
        CWnd* focus = Manager().Focus();
        // Hiding the focused window, or the direct parent of the focused one, clears the focus.
        if (!show && focus && (focus == this || focus->m_parent == this))
            Manager().SetFocus(nullptr);
    }
    return was ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    bool wasDisabled = (m_style & WS_DISABLED) != 0;
    if (enable)
        m_style &= ~WS_DISABLED;
    else
        m_style |= WS_DISABLED;
    // When the state is unchanged, returns at once without a repaint or WM_ENABLE.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    Invalidate();
    CWnd* focus = Manager().Focus();
    if (!enable && focus && (focus == this || focus->m_parent == this))
        Manager().SetFocus(nullptr);
    // WM_ENABLE comes after the style and focus are updated, so a handler such as the trackbar's
    // sees the new state.
    SendMessage(WM_ENABLE, enable ? TRUE : FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && !(m_style & WS_DISABLED);
}

BOOL CWnd::IsWindowVisible() const
{
    if (!m_hWnd || !(m_style & WS_VISIBLE))
        return FALSE;
    // Visible only if every ancestor is visible too.
    return m_parent ? m_parent->IsWindowVisible() : TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return FALSE;
    // Queued with the manager rather than handled now.
    Manager().Post(this, message, wParam, lParam);
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*)(HWND, UINT, UINT_PTR, DWORD))
{
    if (!m_hWnd)
        return 0;
    Manager().SetTimer(this, nIDEvent, nElapse);
    // The callback argument is not used; the id is returned as given.
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return Manager().KillTimer(this, nIDEvent) ? TRUE : FALSE;
}

CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    if (!(m_style & WS_SYSMENU))
        return nullptr;
    if (revert) {
        m_systemMenu.reset();
        return nullptr;
    }
    // Built on the first request and kept, so EnableItem changes last; revert drops it so the next
    // call rebuilds the default.
    if (!m_systemMenu)
        m_systemMenu = std::make_unique<CMenu>(CMenu::SystemMenu());
    return m_systemMenu.get();
}

int CWnd::BorderWidth() const
{
    return (m_exStyle & WS_EX_CLIENTEDGE) ? look::EdgeWidth() : 0;
}

RECT CWnd::ClientOrigin() const
{
    int b = BorderWidth();
    // Example: a 100x60 surface with an edge width of 2 gives a client from 2,2 to 98,58.
    return {b, b, m_surface.Width() - b, m_surface.Height() - b};
}

void CWnd::GetClientRect(LPRECT rect) const
{
    // Clamped to 0, so a surface smaller than its two edges gives an empty rect rather than a
    // negative one.
    RECT c = ClientOrigin();
    *rect = {0, 0, std::max(0, c.right - c.left), std::max(0, c.bottom - c.top)};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    *rect = m_rect;
}

CDC* CWnd::GetDC()
{
    if (!m_hWnd)
        return nullptr;
    RECT c = ClientOrigin();
    // The caller owns the context and hands it to ReleaseDC, which records what it touched and
    // deletes it.
    return new CDC(m_surface, POINT{c.left, c.top}, c.right - c.left, c.bottom - c.top);
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
        return 0;
    MarkDrawn(dc->Touched());
    delete dc;
    return 1;
}

LRESULT CWnd::Default()
{
    // There is a current message only while this window is inside WindowProc; otherwise this
    // returns 0.
    const afx::WindowManager::Message* current = Manager().CurrentMessage(this);
    if (!current)
        return 0;
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

CWnd* CWnd::GetTopLevel()
{
    CWnd* window = this;
    // Follows parents only, not owners, so an owned dialog is its own top level.
    while (window->m_parent)
        window = window->m_parent;
    return window;
}

void CWnd::Invalidate(BOOL)
{
    m_invalid = true;
}

CWnd* CWnd::SetFocus()
{
    CWnd* previous = Manager().Focus();
    Manager().SetFocus(this);
    return previous;
}

CWnd* CWnd::GetFocus()
{
    return Manager().Focus();
}

void CWnd::MarkDrawn()
{
    m_drawn = RECT{0, 0, m_surface.Width(), m_surface.Height()};
}

void CWnd::MarkDrawn(const RECT& part)
{
    // An empty part changes nothing; otherwise the dirty rectangle grows to cover it.
    if (!gdi::IsEmpty(part))
        m_drawn = gdi::Union(m_drawn.value_or(RECT{0, 0, 0, 0}), part);
}

std::optional<RECT> CWnd::TakeDrawn()
{
    // Hands out the dirty rectangle and resets it, so each drawing is reported once.
    return std::exchange(m_drawn, std::nullopt);
}

void CWnd::ResizeSurface()
{
    int width = m_rect.right - m_rect.left;
    int height = m_rect.bottom - m_rect.top;
    // A minimised window is a square of the iconic size, scaled for the display, whatever its
    // rect.
    if (m_iconic)
        width = height = gdi::Scaled(afx::kIconicSize);
    m_surface.Resize(std::max(0, width), std::max(0, height), gdi::PixelFromColor(look::Face()));
}

void CWnd::SetIconic(bool iconic)
{
    // Only top-level windows take the iconic state; repeating the current state does nothing.
    if (m_iconic == iconic || !IsTopLevel())
        return;
    m_iconic = iconic;
    ResizeSurface();
    if (m_hostWindow)
        host::Current().Resize(m_hostWindow, m_surface.Width(), m_surface.Height());
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        // Restore is enabled only while minimised and Minimize only while not.
        menu->EnableItem(SC_RESTORE, iconic);
        menu->EnableItem(SC_MINIMIZE, !iconic);
    }
    Invalidate();
    MarkDrawn();
    // Restored, the controls paint themselves again.
    for (CWnd* child : m_children)
        child->Invalidate();
}

void CWnd::PaintNonClient()
{
    if (BorderWidth() == 0)
        return;
    // Draws over the whole surface, so the edge frames the client area that CPaintDC covers.
    CDC dc(m_surface);
    look::DrawSunkenEdge(dc, RECT{0, 0, m_surface.Width(), m_surface.Height()});
    MarkDrawn();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The guard pops the message on every exit, including a throw from a handler, so Default never
    // sees a stale one.
    Manager().PushMessage({this, message, wParam, lParam});
    struct Pop {
        ~Pop() { Manager().PopMessage(); }
    } pop;
    std::optional<LRESULT> handled = DispatchMessageMap(message, wParam, lParam);
    // A message-map entry that handles the message skips DefWindowProc, and its result is returned
    // instead.
    return handled ? *handled : DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        // A minimised window's client is not filled with the face colour.
        if (!m_iconic) {
            RECT client;
            GetClientRect(&client);
            look::FillFace(dc, client);
        }
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE:
            if (m_hostWindow)
                host::Current().Minimize(m_hostWindow);
            SetIconic(true);
            break;
        case SC_RESTORE: SetIconic(false); break;
        default: break;
        }
        return 0;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? m_bigIcon : m_smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        // Only a non-null big icon goes to the host window; the small one is only stored.
        if (wParam == ICON_BIG && slot)
            ShowHostIcon(*gdi::FromHandle(slot));
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? m_bigIcon : m_smallIcon);
    case WM_ICONERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        RECT client;
        GetClientRect(&client);
        // Fills the client with the desktop colour when a context is given; returns 1 either way.
        if (dc)
            dc->FillSolidRect(client, kDesktop);
        return 1;
    }
    case WM_CONTEXTMENU:
        if (IsTopLevel() && (m_style & WS_SYSMENU))
            afx::TrackSystemMenu(*this, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    default:
        return 0;
    }
}

void CWnd::OnHostKey(const host::InputEvent& event)
{
    CWnd* focus = Manager().Focus();
    // Keys go to the focused window when it is under this top-level window, else to this window.
    // Alt turns them into WM_SYSKEY messages, and lParam is always 0.
    CWnd* target = focus && focus->GetTopLevel() == this ? focus : this;
    bool down = event.kind == host::InputEvent::Kind::KeyDown;
    target->SendMessage(event.alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP),
                        static_cast<WPARAM>(event.key), 0);
}
