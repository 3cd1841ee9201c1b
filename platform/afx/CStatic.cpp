/*
 * Paints a static control by its SS_TYPEMASK style: a black outline only, an icon at the top left
 * over the face colour, or text drawn enabled or grayed. STM_SETICON replaces the icon and returns
 * the previous one. When none was set, a text of the form "#n" names icon resource n.
 */
#include "afx/CStatic.h"

#include "afx/CPaintDC.h"
#include "afx/Resources.h"
#include "afx/look/Edges.h"
#include "afx/look/Label.h"

#include <cstdlib>

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
        Paint();
        return 0;
    case STM_SETICON: {
        HICON previous = m_icon;
        m_icon = reinterpret_cast<HICON>(wParam);
        // Repaints with the new icon; the caller gets back the old handle.
        Invalidate();
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_ENABLE:
        // The text is drawn differently when disabled, so a change of state needs a repaint.
        Invalidate();
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

HICON CStatic::Icon() const
{
    if (m_icon)
        return m_icon;
    const std::string& text = GetWindowText();
    // Example: text "#128" gives icon resource 128; a lone "#" is too short and gives no icon.
    if (text.size() > 1 && text[0] == '#')
        return gdi::ToHandle(afx::FindIcon(static_cast<UINT>(std::atoi(text.c_str() + 1))));
    return nullptr;
}

void CStatic::Paint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    switch (GetStyle() & SS_TYPEMASK) {
    case SS_BLACKFRAME:
        // Only the outline: what is drawn inside the frame stays.
        look::DrawBlackFrame(dc, client);
        return;
    case SS_ICON:
        look::FillFace(dc, client);
        if (HICON icon = Icon())
            dc.DrawIcon(0, 0, icon);
        return;
    default:
        look::DrawStaticText(dc, client, GetWindowText(), (GetStyle() & SS_NOPREFIX) != 0, IsWindowEnabled());
        return;
    }
}
