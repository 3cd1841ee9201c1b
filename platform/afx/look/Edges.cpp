#include "afx/look/Edges.h"

#include "afx/look/Palette.h"
#include "gdi/DisplayScale.h"

#include <algorithm>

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
    const int t = LineWidth();
    // The bottom-right colour is drawn last and at full length, so it owns the top-right and
    // bottom-left corner pixels.
    dc.FillSolidRect(rect.left, rect.top, width - t, t, topLeft);
    dc.FillSolidRect(rect.left, rect.top, t, height - t, topLeft);
    dc.FillSolidRect(rect.right - t, rect.top, t, height, bottomRight);
    dc.FillSolidRect(rect.left, rect.bottom - t, width, t, bottomRight);
}

RECT DrawRaisedEdge(CDC& dc, const RECT& rect)
{
    Draw3dRect(dc, rect, Highlight(), DarkShadow());
    Draw3dRect(dc, Deflated(rect, LineWidth()), Light(), Shadow());
    // EdgeWidth is the two lines just drawn, so the returned rectangle starts just inside the
    // inner line.
    return Deflated(rect, EdgeWidth());
}

RECT DrawSunkenEdge(CDC& dc, const RECT& rect)
{
    Draw3dRect(dc, rect, Shadow(), Highlight());
    Draw3dRect(dc, Deflated(rect, LineWidth()), DarkShadow(), Light());
    return Deflated(rect, EdgeWidth());
}

void DrawBlackFrame(CDC& dc, const RECT& rect)
{
    Draw3dRect(dc, rect, RGB(0, 0, 0), RGB(0, 0, 0));
}

void DrawFocusRect(CDC& dc, const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Dots of a line's width, so that the pattern stays as coarse as the edges around it.
    const int t = LineWidth();
    const auto dot = [&](LONG x, LONG y) {
        // Example with t 2: the 2×2 square at offset (0,0) is inked, the one at (2,0) is not, and
        // (2,2) is inked again, giving a checkerboard of t-sized squares counted from the top-left
        // corner.
        if (((x - rect.left) / t + (y - rect.top) / t) % 2 == 0)
            dc.SetPixel(x, y, RGB(0, 0, 0));
    };
    // The top and bottom bands are clamped so they cannot overlap on a rectangle thinner than two
    // lines. The side loops cover only the rows between the bands.
    const LONG topEnd = std::min<LONG>(rect.top + t, rect.bottom);
    const LONG bottomStart = std::max<LONG>(rect.bottom - t, topEnd);
    for (LONG x = rect.left; x < rect.right; ++x) {
        for (LONG y = rect.top; y < topEnd; ++y)
            dot(x, y);
        for (LONG y = bottomStart; y < rect.bottom; ++y)
            dot(x, y);
    }
    const LONG leftEnd = std::min<LONG>(rect.left + t, rect.right);
    const LONG rightStart = std::max<LONG>(rect.right - t, leftEnd);
    for (LONG y = topEnd; y < bottomStart; ++y) {
        for (LONG x = rect.left; x < leftEnd; ++x)
            dot(x, y);
        for (LONG x = rightStart; x < rect.right; ++x)
            dot(x, y);
    }
}

int LineWidth()
{
    return gdi::Scaled(1);
}

int EdgeWidth()
{
    return 2 * LineWidth();
}

RECT Deflated(const RECT& rect, int by)
{
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

}  // namespace look
