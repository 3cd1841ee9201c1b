#pragma once
// Backgrounds, 3D edges and frames: the pieces controls are built from. Their lines are one
// pixel wide at the classic 96 DPI and follow the display scale, in whole pixels.

#include "gdi/CDC.h"

namespace look {

void FillFace(CDC& dc, const RECT& rect);

// The width of a line of the look: 1 pixel, times the display scale, rounded (at least 1).
int LineWidth();
// The width of a raised or sunken edge: two lines.
int EdgeWidth();

// The top row and left column (but the last pixel of each) in `topLeft`, the right column
// and bottom row in `bottomRight`; a line's width each.
void Draw3dRect(CDC& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

// Edges of two lines; each returns the rectangle inside them.
RECT DrawRaisedEdge(CDC& dc, const RECT& rect);
RECT DrawSunkenEdge(CDC& dc, const RECT& rect);

// Outline only: the inside keeps what it had.
void DrawBlackFrame(CDC& dc, const RECT& rect);

// Every other pixel of the outline, starting at the top-left corner (at a larger scale, every
// other square of a line's width).
void DrawFocusRect(CDC& dc, const RECT& rect);

RECT Deflated(const RECT& rect, int by);

}  // namespace look
