/*
 * Gives a WM_PAINT handler a context limited to the window's client area, inside any client edge.
 * Making it calls Validate on the window, and destroying it passes the area it touched to
 * MarkDrawn.
 */
#include "afx/CPaintDC.h"

#include "afx/CWnd.h"
#include "afx/WinUser.h"
#include "gdi/IconSet.h"

namespace {

POINT Origin(CWnd* window)
{
    RECT c = window->ClientOrigin();
    return {c.left, c.top};
}

int Width(CWnd* window)
{
    RECT c = window->ClientOrigin();
    return c.right - c.left;
}

int Height(CWnd* window)
{
    RECT c = window->ClientOrigin();
    return c.bottom - c.top;
}

}  // namespace

CPaintDC::CPaintDC(CWnd* pWnd)
    : CDC(pWnd->Surface(), Origin(pWnd), Width(pWnd), Height(pWnd)),
      m_hDC(reinterpret_cast<HDC>(static_cast<CDC*>(this))), m_pWnd(pWnd)
{
    pWnd->Validate();
}

CPaintDC::~CPaintDC()
{
    m_pWnd->MarkDrawn(Touched());
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon)
{
    const gdi::IconSet* icons = gdi::FromHandle(hIcon);
    if (!icons)
        return FALSE;
    // The icon cell is SM_CXICON square; the image that fits it is drawn at its centre.
    const int cell = GetSystemMetrics(SM_CXICON);
    const gdi::Icon& icon = icons->Fitting(cell);
    // Example: a 32-pixel cell holding a 24-pixel image draws it at x + 4, y + 4.
    return CDC::DrawIcon(x + (cell - icon.width) / 2, y + (cell - icon.height) / 2, icon);
}
