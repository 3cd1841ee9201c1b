#include "afx/look/Button.h"

#include "afx/look/Edges.h"
#include "afx/look/Label.h"

namespace look {

void DrawButton(CDC& dc, const RECT& rect, const ButtonLook& look)
{
    FillFace(dc, rect);
    RECT edge = rect;
    if (look.isDefault) {
        DrawBlackFrame(dc, edge);
        edge = Deflated(edge, 1);
    }
    RECT face = look.pressed ? DrawSunkenEdge(dc, edge) : DrawRaisedEdge(dc, edge);
    if (look.pressed)
        face = {face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
    DrawLabel(dc, face, look.text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, look.enabled);
    if (look.focused)
        DrawFocusRect(dc, Deflated(edge, 3));
}

}  // namespace look
