/*
 * The fixed colours the look draws with: white, light grey, grey and black edge shades around the
 * grey face, black and grey text, and a lighter menu face under dark-blue selections with white
 * text.
 */
#pragma once
// The classic grey scheme every control is painted in.

#include "gdi/Color.h"

namespace look {

constexpr COLORREF Face() { return RGB(192, 192, 192); }
constexpr COLORREF Highlight() { return RGB(255, 255, 255); }
constexpr COLORREF Light() { return RGB(223, 223, 223); }
constexpr COLORREF Shadow() { return RGB(128, 128, 128); }
constexpr COLORREF DarkShadow() { return RGB(0, 0, 0); }
constexpr COLORREF Text() { return RGB(0, 0, 0); }
constexpr COLORREF GrayText() { return RGB(128, 128, 128); }

constexpr COLORREF MenuFace() { return RGB(240, 240, 240); }
constexpr COLORREF SelectedFace() { return RGB(0, 0, 128); }
constexpr COLORREF SelectedText() { return RGB(255, 255, 255); }

}  // namespace look
