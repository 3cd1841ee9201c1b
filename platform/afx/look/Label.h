#pragma once
// Text as controls show it: black, or embossed when disabled.

#include "gdi/CDC.h"

#include <string_view>

namespace look {

// DrawText in Text(); disabled, a white copy a line's width down and right under GrayText().
// The text colour is left as it was.
void DrawLabel(CDC& dc, const RECT& rect, std::string_view text, UINT format, bool enabled);

// A static control: the face, then the text left-aligned from the top, word-wrapped. The
// background mode and colour are left as they were.
void DrawStaticText(CDC& dc, const RECT& rect, std::string_view text, bool noPrefix, bool enabled);

}  // namespace look
