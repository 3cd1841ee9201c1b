/*
 * Draws a push button in layers: the face fill, the default button's black frame, a raised or
 * sunken edge, the label, then the focus dots.
 */
#include "afx/look/Button.h"

#include "afx/look/Edges.h"
#include "afx/look/Label.h"
#include "gdi/DisplayScale.h"

namespace look {

void DrawButton(CDC& dc, const RECT& rect, const ButtonLook& look)
{
    FillFace(dc, rect);
    RECT edge = rect;
    if (look.isDefault) {
        DrawBlackFrame(dc, edge);
        edge = Deflated(edge, LineWidth());
    }
    RECT face = look.pressed ? DrawSunkenEdge(dc, edge) : DrawRaisedEdge(dc, edge);
    if (look.pressed) {
        const int t = LineWidth();
        // While pressed, the label box moves a line's width down and right and keeps its size.
        face = {face.left + t, face.top + t, face.right + t, face.bottom + t};
    }
    DrawLabel(dc, face, look.text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, look.enabled);
    if (look.focused)
        DrawFocusRect(dc, Deflated(edge, gdi::Scaled(3)));
}

}  // namespace look
