/*
 * Runs a horizontal trackbar: range and size messages, keyboard moves, thumb dragging, and channel
 * paging on a repeating timer. Every user move goes through MoveTo, which clamps, repaints and
 * sends WM_HSCROLL to the parent; TBM_SETPOS and range changes clamp without notifying. The mouse
 * works as three states, Idle, Dragging and Paging. Button-up or disabling returns to Idle,
 * releasing capture, killing the timer and sending TB_ENDTRACK.
 */
#include "afx/CTrackbar.h"

#include "afx/CPaintDC.h"
#include "afx/CWinApp.h"
#include "afx/look/Trackbar.h"

#include <algorithm>

namespace {

// The paging timer's id, its first delay, and the interval between later repeats.
constexpr UINT_PTR kRepeatTimer = 0x7F01;
constexpr UINT kRepeatFirstMs = 400;
constexpr UINT kRepeatMs = 100;

// The x coordinate of a mouse message, sign-extended so points left of the control come out
// negative.
int XOf(LPARAM where)
{
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(where)));
}

}  // namespace

int CTrackbar::PageSize() const
{
    // Example: range 0..100 with no page size set gives 20; range 0..3 gives max(1, 0) = 1, so a
    // page always moves.
    return m_page >= 0 ? m_page : std::max(1, (m_max - m_min) / 5);
}

void CTrackbar::MoveTo(int pos, WORD code)
{
    // The upper bound is at least m_min, so with max below min the position is pinned at min and
    // clamp never gets its bounds reversed.
    pos = std::clamp(pos, m_min, std::max(m_min, m_max));
    if (pos == m_pos)
        return;
    m_pos = pos;
    Invalidate();
    Notify(code);
}

void CTrackbar::Notify(WORD code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CTrackbar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& manager = afx::Windows();
    switch (message) {
    case TBM_GETPOS: return m_pos;
    case TBM_GETRANGEMIN: return m_min;
    case TBM_GETRANGEMAX: return m_max;
    case TBM_GETPAGESIZE: return PageSize();
    case TBM_GETLINESIZE: return m_line;
    case TBM_SETPOS:
        // lParam is the new position; a nonzero wParam asks for a repaint. No WM_HSCROLL is sent.
        m_pos = std::clamp(static_cast<int>(lParam), m_min, std::max(m_min, m_max));
        if (wParam)
            Invalidate();
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        if (message == TBM_SETRANGEMIN)
            m_min = static_cast<int>(lParam);
        else
            m_max = static_cast<int>(lParam);
        // The current position is pulled into the new range.
        m_pos = std::clamp(m_pos, m_min, std::max(m_min, m_max));
        if (wParam)
            Invalidate();
        return 0;
    case TBM_SETPAGESIZE: {
        // Returns the page size in effect before, which is the computed fifth when none had been
        // set.
        int previous = PageSize();
        m_page = static_cast<int>(lParam);
        return previous;
    }
    case TBM_SETLINESIZE: {
        int previous = m_line;
        m_line = static_cast<int>(lParam);
        return previous;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: {
        CPaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        look::DrawTrackbar(dc, client, m_min, m_max, m_pos, GetFocus() == this, IsWindowEnabled());
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        return 0;
    case WM_ENABLE:
        // A disabled trackbar gets no mouse-up: end the drag or paging now.
        if (!wParam && m_state != State::Idle) {
            KillTimer(kRepeatTimer);
            manager.SetCapture(nullptr);
            m_state = State::Idle;
            Notify(TB_ENDTRACK);
        }
        Invalidate();
        return 0;
    case WM_KEYDOWN: OnKey(static_cast<int>(wParam)); return 0;
    case WM_KEYUP:
        // Only the keys OnKey acts on end a track, even when the key did not move the thumb.
        switch (wParam) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END: Notify(TB_ENDTRACK); break;
        default: break;
        }
        return 0;
    case WM_LBUTTONDOWN: OnMouseDown(XOf(lParam)); return 0;
    case WM_MOUSEMOVE:
        if (m_state == State::Dragging) {
            RECT client;
            GetClientRect(&client);
            look::TrackbarGeometry g = look::TrackbarLayout(client, m_min, m_max, m_pos);
            // Subtracting the grab offset keeps the thumb where it was grabbed instead of jumping
            // its centre to the pointer.
            MoveTo(look::TrackbarPositionAt(g, m_min, m_max, XOf(lParam) - m_grabOffset), TB_THUMBTRACK);
        } else if (m_state == State::Paging) {
            m_pointerX = XOf(lParam);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_state == State::Idle)
            return 0;
        // A drag confirms its final position before the end of the track.
        if (m_state == State::Dragging)
            Notify(TB_THUMBPOSITION);
        KillTimer(kRepeatTimer);
        manager.SetCapture(nullptr);
        m_state = State::Idle;
        Notify(TB_ENDTRACK);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && m_state == State::Paging) {
            // Re-arms at the shorter interval, so only the first repeat waits the longer delay.
            SetTimer(kRepeatTimer, kRepeatMs, nullptr);
            PageTowardPointer();
        }
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CTrackbar::OnKey(int key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP: MoveTo(m_pos - m_line, TB_LINEUP); break;
    case VK_RIGHT:
    case VK_DOWN: MoveTo(m_pos + m_line, TB_LINEDOWN); break;
    case VK_PRIOR: MoveTo(m_pos - PageSize(), TB_PAGEUP); break;
    case VK_NEXT: MoveTo(m_pos + PageSize(), TB_PAGEDOWN); break;
    case VK_HOME: MoveTo(m_min, TB_TOP); break;
    case VK_END: MoveTo(m_max, TB_BOTTOM); break;
    default: break;
    }
}

void CTrackbar::OnMouseDown(int x)
{
    SetFocus();
    // Capture keeps moves and the button-up coming here while the pointer is outside the control.
    afx::Windows().SetCapture(this);
    RECT client;
    GetClientRect(&client);
    look::TrackbarGeometry g = look::TrackbarLayout(client, m_min, m_max, m_pos);
    if (x >= g.thumb.left && x < g.thumb.right) {
        m_state = State::Dragging;
        // Example: a thumb spanning 40..50 pressed at 47 gives an offset of 47 - 45 = 2.
        m_grabOffset = x - (g.thumb.left + g.thumb.right) / 2;
        return;
    }
    m_state = State::Paging;
    m_pointerX = x;
    // The first page moves at once; the timer supplies the repeats.
    PageTowardPointer();
    SetTimer(kRepeatTimer, kRepeatFirstMs, nullptr);
}

void CTrackbar::PageTowardPointer()
{
    RECT client;
    GetClientRect(&client);
    look::TrackbarGeometry g = look::TrackbarLayout(client, m_min, m_max, m_pos);
    // Steps one page at most toward the pointer and never past it, so repeats stop when the thumb
    // reaches it. Example: position 10, page 20, pointer at 25 moves to 25, not 30.
    int target = look::TrackbarPositionAt(g, m_min, m_max, m_pointerX);
    if (target < m_pos)
        MoveTo(std::max(target, m_pos - PageSize()), TB_PAGEUP);
    else if (target > m_pos)
        MoveTo(std::min(target, m_pos + PageSize()), TB_PAGEDOWN);
}
