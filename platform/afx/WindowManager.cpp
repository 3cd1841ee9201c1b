/*
 * Runs the framework's message loop over the registered windows. Each PumpOne turn does one piece
 * of work and returns, so a modal loop nests by calling it until its done test holds. Register and
 * Unregister keep the live set that each delivery checks, so a window destroyed while a message
 * was queued, focused or captured is skipped. Input goes through HandleInput, which routes keys to
 * the innermost modal window and mouse events through HandleMouse to a captured or hit child.
 * PaintOne, FireDueTimer and Present then redraw windows, fire timers and send changed pixels to
 * the host.
 */
#include "afx/WindowManager.h"

#include "afx/CWnd.h"

#include <algorithm>

namespace afx {

WindowManager::WindowManager()
{
    // Room for messages nested this deep, taken up front so that the messages of a teardown find
    // it when memory has run out.
    m_current.reserve(32);
}

// Only top-level windows join the list that painting, presenting, input matching and DestroyAll
// walk. They are kept in registration order: PaintOne walks it front to back, and DestroyAll takes
// from the back.
void WindowManager::Register(CWnd* window)
{
    m_live.insert(window);
    if (window->IsTopLevel())
        m_topLevels.push_back(window);
}

// Must run while the window's pointer is still valid. Each list and pointer the loop later
// dereferences drops it here, so no posted message, timer, pending show, focus or capture can
// reach it. The modal stack is not touched here; RunModalLoop and DestroyAll remove entries from
// it.
void WindowManager::Unregister(CWnd* window)
{
    m_live.erase(window);
    std::erase(m_topLevels, window);
    std::erase(m_showPending, window);
    std::erase_if(m_posted, [&](const Posted& p) { return p.window == window; });
    KillTimers(window);
    if (m_focus == window)
        m_focus = nullptr;
    if (m_capture == window)
        m_capture = nullptr;
}

void WindowManager::Post(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    m_posted.push_back({window, message, wParam, lParam});
}

void WindowManager::SetTimer(CWnd* window, UINT_PTR id, UINT intervalMs)
{
    // Setting an id again replaces the old timer instead of adding a second one. Intervals under
    // 10 ms become 10, so a zero interval cannot fire on every turn. The first deadline is one
    // interval from now, and the growing order number breaks ties between equal deadlines.
    KillTimer(window, id);
    UINT interval = std::max<UINT>(intervalMs, 10);
    m_timers.push_back({window, id, interval, host::Current().NowMs() + interval, ++m_timerOrder});
}

bool WindowManager::KillTimer(CWnd* window, UINT_PTR id)
{
    // True when a timer with this window and id existed; at most one can exist, since SetTimer
    // kills any earlier one first.
    return std::erase_if(m_timers, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

void WindowManager::KillTimers(CWnd* window)
{
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

void WindowManager::SetFocus(CWnd* window)
{
    CWnd* old = m_focus;
    if (old == window)
        return;
    // The new focus is stored before either message goes out, so handlers that ask for the focus
    // see the new window.
    m_focus = window;
    if (old && IsLive(old))
        old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(window ? window->m_hWnd : nullptr));
    // If a WM_KILLFOCUS handler has already moved the focus elsewhere, WM_SETFOCUS is not sent to
    // this window.
    if (window && IsLive(window) && m_focus == window)
        window->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(old ? old->m_hWnd : nullptr));
}

// Searches from the newest pushed message back. With nested sends to the same window, the latest
// one still on the stack is returned; null when the window is handling none.
const WindowManager::Message* WindowManager::CurrentMessage(const CWnd* window) const
{
    for (auto it = m_current.rbegin(); it != m_current.rend(); ++it)
        if (it->window == window)
            return &*it;
    return nullptr;
}

// The window stays on the modal stack for the whole loop and is removed by value afterwards, so an
// inner loop that ends first does not disturb it. onModal is told on entry and on exit, including
// when an exception leaves the loop.
void WindowManager::RunModalLoop(CWnd* window, const std::function<bool()>& done)
{
    m_modal.push_back(window);
    if (onModal)
        onModal(window, true);
    const auto leave = [&] {
        std::erase(m_modal, window);
        if (onModal)
            onModal(window, false);
    };
    try {
        // While an End is being carried out, a modal window opened now is closed at once, as the
        // others were.
        if (m_ending)
            window->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        // done is tested before each turn, so a loop whose condition already holds pumps nothing.
        while (!done())
            PumpOne();
    } catch (...) {
        // Out of memory, or a resource the program cannot run without: the loop ends here and the
        // error goes on to whoever can report it.
        leave();
        throw;
    }
    leave();
    // Ending everything: the window this one was modal to goes next, as its close box would.
    if (m_ending) {
        if (CWnd* outer = ActiveModal())
            outer->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        else
            m_ending = false;
    }
}

// Each turn picks the innermost modal window that is still live and top-level, else the last
// top-level window. It is removed from both lists even if DestroyWindow left it registered, so
// each turn shrinks m_topLevels by one and the loop ends.
void WindowManager::DestroyAll()
{
    while (!m_topLevels.empty()) {
        CWnd* window = m_topLevels.back();
        for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it)
            if (IsLive(*it) && std::find(m_topLevels.begin(), m_topLevels.end(), *it) != m_topLevels.end()) {
                window = *it;
                break;
            }
        window->DestroyWindow();
        std::erase(m_topLevels, window);  // even when it refused
        std::erase(m_modal, window);
    }
}

// Input is first polled with a deadline of now. Only when no posted message, pending show, input,
// paint or due timer is left does the turn present changed windows and wait until input or the
// earliest timer deadline.
void WindowManager::PumpOne()
{
    if (!m_posted.empty()) {
        Posted p = m_posted.front();
        m_posted.pop_front();
        // A message posted to a window destroyed since it was posted is dropped, but the turn
        // still counts as work done.
        if (IsLive(p.window))
            p.window->SendMessage(p.message, p.wParam, p.lParam);
        return;
    }
    if (ShowPending())
        return;
    host::Host& host = host::Current();
    if (auto event = host.NextEvent(host.NowMs())) {
        HandleInput(*event);
        return;
    }
    if (PaintOne())
        return;
    if (FireDueTimer(host.NowMs()))
        return;
    PresentChanged();
    if (auto event = host.NextEvent(NextDeadline()))
        HandleInput(*event);
}

// One window is shown per turn, first queued first shown; a window queued twice is shown twice.
bool WindowManager::ShowPending()
{
    if (m_showPending.empty())
        return false;
    CWnd* window = m_showPending.front();
    m_showPending.erase(m_showPending.begin());
    window->ShowWindow(SW_SHOW);
    return true;
}

// Only the first window found needing paint is painted in a turn, so posted messages and input get
// their turn between paints. The children of a minimised top level are skipped, while the top
// level itself still paints.
bool WindowManager::PaintOne()
{
    // A parent paints before its children, which lie over it.
    for (CWnd* top : m_topLevels) {
        if (!top->IsWindowVisible())
            continue;
        if (top->NeedsPaint()) {
            top->SendMessage(WM_PAINT);
            top->Validate();
            top->PaintNonClient();
            return true;
        }
        if (top->IsIconic())
            continue;
        for (CWnd* child : top->Children()) {
            if (child->IsWindowVisible() && child->NeedsPaint()) {
                child->SendMessage(WM_PAINT);
                child->Validate();
                child->PaintNonClient();
                return true;
            }
        }
    }
    return false;
}

// Picks the due timer with the earliest deadline, ties going to the one set first. Example: with
// interval 100, deadline 1000 and now 1350, the deadline moves through 1100, 1200 and 1300 to
// 1400, and one WM_TIMER goes out.
bool WindowManager::FireDueTimer(std::uint64_t now)
{
    Timer* due = nullptr;
    for (Timer& t : m_timers)
        if (t.deadline <= now && (!due || t.deadline < due->deadline || (t.deadline == due->deadline && t.order < due->order)))
            due = &t;
    if (!due)
        return false;
    // Window and id are copied before the send, because a WM_TIMER handler may set or kill timers
    // and move the vector's elements.
    CWnd* window = due->window;
    UINT_PTR id = due->id;
    if (onTimer)
        onTimer(id, due->deadline, now);
    do
        due->deadline += due->interval;
    while (due->deadline <= now);
    window->SendMessage(WM_TIMER, id, 0);
    return true;
}

// The earliest deadline of any timer, due or not; empty when there are no timers.
std::optional<std::uint64_t> WindowManager::NextDeadline() const
{
    std::optional<std::uint64_t> next;
    for (const Timer& t : m_timers)
        if (!next || t.deadline < *next)
            next = t.deadline;
    return next;
}

void WindowManager::HandleInput(const host::InputEvent& event)
{
    using Kind = host::InputEvent::Kind;
    if (event.kind == Kind::End) {
        // Nothing more will come, or the program was asked to quit: every modal window, the
        // innermost first, ends as its close box would.
        if (CWnd* modal = ActiveModal()) {
            m_ending = true;
            modal->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        }
        return;
    }
    // The top-level window is found by its host window, the last match winning. Events for a host
    // window that matches none are dropped.
    CWnd* top = nullptr;
    for (CWnd* w : m_topLevels)
        if (w->HostWindow() == event.window)
            top = w;
    if (!top)
        return;
    switch (event.kind) {
    // Expose, Minimize and Restore act on the top level itself, even while a modal window is up.
    case Kind::Expose:
        top->MarkDrawn();
        return;
    case Kind::Minimize:
        top->SetIconic(true);
        return;
    case Kind::Restore:
        top->SetIconic(false);
        return;
    default: break;
    }
    // The keyboard belongs to the innermost modal window, whichever window the host says has it.
    CWnd* modal = ActiveModal();
    // Key events go to the modal window only when it has a handle; otherwise they fall through to
    // the checks below.
    if ((event.kind == Kind::KeyDown || event.kind == Kind::KeyUp) && modal && modal->m_hWnd) {
        modal->OnHostKey(event);
        return;
    }
    // Mouse input to a window that a modal window has disabled is dropped; the modal one comes up.
    if (!top->IsWindowEnabled() || (modal && modal != top && event.kind != Kind::MouseMove)) {
        if (modal && modal->HostWindow())
            host::Current().Raise(modal->HostWindow());
        if (modal && modal != top && event.kind == Kind::MouseDown)
            modal->SendMessage(WM_CANCELMODE);  // a click elsewhere closes a menu
        return;
    }
    switch (event.kind) {
    case Kind::Close: top->SendMessage(WM_SYSCOMMAND, SC_CLOSE); return;
    case Kind::KeyDown:
    case Kind::KeyUp: top->OnHostKey(event); return;
    default: HandleMouse(top, event); return;
    }
}

// A capture that is still live takes every mouse event. Otherwise the last visible child whose
// window rectangle contains the point wins, and the top level is the fallback. The event's
// coordinates are compared directly with GetWindowRect.
void WindowManager::HandleMouse(CWnd* top, const host::InputEvent& event)
{
    using Kind = host::InputEvent::Kind;
    if (top->IsIconic())
        return;
    CWnd* target = m_capture && IsLive(m_capture) ? m_capture : nullptr;
    if (!target) {
        target = top;
        for (CWnd* child : top->Children()) {
            RECT r;
            child->GetWindowRect(&r);
            if (child->IsWindowVisible() && event.x >= r.left && event.x < r.right && event.y >= r.top &&
                event.y < r.bottom)
                target = child;
        }
    }
    if (!target->IsWindowEnabled())
        return;
    // Into the target's client coordinates.
    int x = event.x;
    int y = event.y;
    if (target != top) {
        RECT r;
        target->GetWindowRect(&r);
        RECT client = target->ClientOrigin();
        x -= r.left + client.left;
        y -= r.top + client.top;
    }
    // Each coordinate is cut to 16 bits before the two are packed.
    LPARAM where = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    switch (event.kind) {
    case Kind::MouseDown:
        // Button 3 sends WM_CONTEXTMENU to the top level, with the hit window and the unconverted
        // coordinates. Any other press is sent as WM_LBUTTONDOWN, while on release only button 1
        // sends WM_LBUTTONUP.
        if (event.button == 3) {
            top->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target->m_hWnd), MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y)));
            return;
        }
        target->SendMessage(WM_LBUTTONDOWN, 0, where);
        return;
    case Kind::MouseUp:
        if (event.button == 1)
            target->SendMessage(WM_LBUTTONUP, 0, where);
        return;
    case Kind::MouseMove: target->SendMessage(WM_MOUSEMOVE, 0, where); return;
    default: return;
    }
}

void WindowManager::PresentChanged()
{
    for (CWnd* top : m_topLevels)
        Present(top);
}

void WindowManager::Present(CWnd* top)
{
    // The whole window when it drew itself; else only the children that drew, over what was
    // presented last time.
    gdi::Surface& presented = top->Presented();
    // The top level's TakeDrawn is consumed here, so a window that drew itself is composed whole
    // once. A change in its surface's size also forces a whole compose.
    const bool whole = top->TakeDrawn().has_value() || presented.Width() != top->Surface().Width() ||
                       presented.Height() != top->Surface().Height();
    std::vector<host::Rect> rects;
    if (whole) {
        presented = afx::Compose(*top);
        rects.push_back({0, 0, presented.Width(), presented.Height()});
    }
    if (!top->IsIconic()) {
        // Each child's TakeDrawn runs even after a whole compose, so its drawn area is cleared and
        // not sent again next time.
        for (CWnd* child : top->Children()) {
            const std::optional<RECT> drawn = child->TakeDrawn();
            if (drawn && child->IsWindowVisible() && !whole) {
                // Only the part that changed: a gauge whose hub alone was drawn again sends its hub.
                RECT r;
                child->GetWindowRect(&r);
                // drawn is in the child's own coordinates; adding the window rectangle's corner
                // places it in the presented image. Example: drawn 5..15 in a child at left 40
                // becomes 45..55.
                const RECT part{r.left + drawn->left, r.top + drawn->top, r.left + drawn->right, r.top + drawn->bottom};
                ComposeChild(presented, *child, *drawn);
                rects.push_back({part.left, part.top, part.right, part.bottom});
            }
        }
    }
    // Nothing is sent for an unchanged, hidden or hostless window, though a whole compose has
    // still refreshed presented.
    if (rects.empty() || !top->IsWindowVisible() || !top->HostWindow())
        return;
    // The image views the presented surface's pixels from row 0, with a stride of the surface's
    // width.
    host::Image image{presented.Width(), presented.Height(), presented.Width(), presented.Row(0)};
    host::Current().Present(top->HostWindow(), image, rects);
}

}  // namespace afx
