#include "afx/look/Edges.h"

#include "afx/look/Palette.h"

namespace look {

void FillFace(CDC& dc, const RECT& rect)
{
    dc.FillSolidRect(rect, Face());
}

void Draw3dRect(CDC& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    dc.FillSolidRect(rect.left, rect.top, width - 1, 1, topLeft);
    dc.FillSolidRect(rect.left, rect.top, 1, height - 1, topLeft);
    dc.FillSolidRect(rect.right - 1, rect.top, 1, height, bottomRight);
    dc.FillSolidRect(rect.left, rect.bottom - 1, width, 1, bottomRight);
}

RECT DrawRaisedEdge(CDC& dc, const RECT& rect)
{
    Draw3dRect(dc, rect, Highlight(), DarkShadow());
    Draw3dRect(dc, Deflated(rect, 1), Light(), Shadow());
    return Deflated(rect, 2);
}

RECT DrawSunkenEdge(CDC& dc, const RECT& rect)
{
    Draw3dRect(dc, rect, Shadow(), Highlight());
    Draw3dRect(dc, Deflated(rect, 1), DarkShadow(), Light());
    return Deflated(rect, 2);
}

void DrawBlackFrame(CDC& dc, const RECT& rect)
{
    Draw3dRect(dc, rect, RGB(0, 0, 0), RGB(0, 0, 0));
}

void DrawFocusRect(CDC& dc, const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const auto dot = [&](LONG x, LONG y) {
        if (((x - rect.left) + (y - rect.top)) % 2 == 0)
            dc.SetPixel(x, y, RGB(0, 0, 0));
    };
    for (LONG x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        if (rect.bottom - 1 > rect.top)
            dot(x, rect.bottom - 1);
    }
    for (LONG y = rect.top + 1; y < rect.bottom - 1; ++y) {
        dot(rect.left, y);
        if (rect.right - 1 > rect.left)
            dot(rect.right - 1, y);
    }
}

RECT Deflated(const RECT& rect, int by)
{
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

}  // namespace look
