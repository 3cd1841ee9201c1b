#pragma once
// One entry of a drawing context's record: what a test of a control's painting compares
// instead of pixels.

#include "gdi/Color.h"
#include "win/WinTypes.h"

#include <optional>
#include <ostream>
#include <string>

namespace gdi {

enum class DrawOp {
    SelectPen,      // SelectObject(CPen*)
    SelectBrush,    // SelectObject(CBrush*)
    SelectStock,    // SelectStockObject
    FillSolidRect,
    Pie,
    LineTo,
    Rectangle,
    SetPixel,
    DrawIcon,
    Text,           // DrawText, and TextOut as DrawText in its text cell
};

struct DrawCall {
    DrawOp op = DrawOp::FillSolidRect;
    RECT rect{};    // FillSolidRect, Pie, Rectangle, DrawIcon (the icon's extent), Text: as passed
    POINT from{};   // Pie's first point, LineTo's start, SetPixel's point
    POINT to{};     // Pie's second point, LineTo's end
    COLORREF color = 0;              // FillSolidRect, SetPixel, Text
    std::optional<COLORREF> pen{};   // after the call; empty for a null pen
    std::optional<COLORREF> brush{}; // after the call; empty for a null brush
    int stock = -1;                  // the stock index of the object selected, if any
    std::string text{};              // Text, as passed ('&'s included)
    UINT format = 0;                 // Text: the DT_ flags

    bool operator==(const DrawCall& other) const;
};

std::string ToString(const DrawCall& call);
std::ostream& operator<<(std::ostream& out, const DrawCall& call);

}  // namespace gdi
