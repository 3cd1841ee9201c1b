#include "afx/look/Label.h"

#include "afx/look/Edges.h"
#include "afx/look/Palette.h"

namespace look {

void DrawLabel(CDC& dc, const RECT& rect, std::string_view text, UINT format, bool enabled)
{
    RECT box = rect;
    const COLORREF previous = dc.GetTextColor();
    if (enabled) {
        dc.SetTextColor(Text());
    } else {
        const int t = LineWidth();
        RECT shifted{rect.left + t, rect.top + t, rect.right + t, rect.bottom + t};
        dc.SetTextColor(Highlight());
        dc.DrawText(text, shifted, format);
        dc.SetTextColor(GrayText());
    }
    dc.DrawText(text, box, format);
    dc.SetTextColor(previous);
}

void DrawStaticText(CDC& dc, const RECT& rect, std::string_view text, bool noPrefix, bool enabled)
{
    FillFace(dc, rect);
    // The text's cells lie on the face just painted, so drawing them opaque in the face colour
    // changes no pixel and copies each line instead of blending it (a status line is repainted
    // on every engine tick). Disabled text goes over its own white copy and stays blended.
    const int mode = dc.SetBkMode(enabled ? OPAQUE : TRANSPARENT);
    const COLORREF background = dc.SetBkColor(Face());
    DrawLabel(dc, rect, text, DT_LEFT | DT_TOP | DT_WORDBREAK | (noPrefix ? DT_NOPREFIX : 0), enabled);
    dc.SetBkColor(background);
    dc.SetBkMode(mode);
}

}  // namespace look
