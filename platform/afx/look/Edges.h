#pragma once
// Backgrounds, 3D edges and frames: the pieces controls are built from.

#include "gdi/CDC.h"

namespace look {

void FillFace(CDC& dc, const RECT& rect);

// The top row and left column (but the last pixel of each) in `topLeft`, the right column
// and bottom row in `bottomRight`.
void Draw3dRect(CDC& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

// Two-pixel edges; each returns the rectangle inside them.
RECT DrawRaisedEdge(CDC& dc, const RECT& rect);
RECT DrawSunkenEdge(CDC& dc, const RECT& rect);

// Outline only: the inside keeps what it had.
void DrawBlackFrame(CDC& dc, const RECT& rect);

// Every other pixel of the outline, starting at the top-left corner.
void DrawFocusRect(CDC& dc, const RECT& rect);

RECT Deflated(const RECT& rect, int by);

}  // namespace look
