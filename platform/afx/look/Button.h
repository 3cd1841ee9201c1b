#pragma once
// A push button's face.

#include "gdi/CDC.h"

#include <string>

namespace look {

struct ButtonLook {
    std::string text{};  // '&' marks the mnemonic
    bool pressed = false;
    bool isDefault = false;
    bool focused = false;
    bool enabled = true;
};

// Raised, or sunken with the text one pixel down and right while pressed; the default button
// has a black outline around its edge; focus shows as a dotted rectangle 3 pixels inside
// the edge. Pixels of the classic look, at the display scale.
void DrawButton(CDC& dc, const RECT& rect, const ButtonLook& look);

}  // namespace look
