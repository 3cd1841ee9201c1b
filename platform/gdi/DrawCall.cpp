/*
 * Compares and prints drawing-context record entries, so that tests can check painting calls and
 * show what differed. Equality compares every field, whatever the operation. The text form names
 * the operation with only the fields that operation fills, then always adds the pen and brush
 * colours as they were after the call.
 */
#include "gdi/DrawCall.h"

#include <sstream>

namespace gdi {
namespace {

std::ostream& operator<<(std::ostream& out, const POINT& p)
{
    return out << '(' << p.x << ',' << p.y << ')';
}

std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

// Wraps an optional colour so that its own printing overload can show an empty one as "null".
struct Colour {
    std::optional<COLORREF> c;
};

std::ostream& operator<<(std::ostream& out, Colour colour)
{
    if (!colour.c)
        return out << "null";
    // The bytes are widened to int so they print as numbers, not characters.
    return out << "RGB(" << int{GetRValue(*colour.c)} << ',' << int{GetGValue(*colour.c)} << ','
               << int{GetBValue(*colour.c)} << ')';
}

// Field-by-field equality, used by operator== for the POINT and RECT members.
bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

bool DrawCall::operator==(const DrawCall& other) const
{
    return op == other.op && Same(rect, other.rect) && Same(from, other.from) &&
           Same(to, other.to) && color == other.color && pen == other.pen &&
           brush == other.brush && stock == other.stock && text == other.text &&
           format == other.format;
}

std::string ToString(const DrawCall& call)
{
    std::ostringstream out;
    // Prints the stock index only when one was recorded; -1 means none.
    const auto stock = [&] {
        if (call.stock >= 0)
            out << " stock " << call.stock;
    };
    switch (call.op) {
    case DrawOp::SelectPen: out << "SelectObject pen"; stock(); break;
    case DrawOp::SelectBrush: out << "SelectObject brush"; stock(); break;
    case DrawOp::SelectStock: out << "SelectStockObject"; stock(); break;
    case DrawOp::FillSolidRect: out << "FillSolidRect " << call.rect << ' ' << Colour{call.color}; break;
    case DrawOp::Pie: out << "Pie " << call.rect << " from " << call.from << " to " << call.to; break;
    case DrawOp::LineTo: out << "LineTo " << call.from << " to " << call.to; break;
    case DrawOp::Rectangle: out << "Rectangle " << call.rect; break;
    case DrawOp::SetPixel: out << "SetPixel " << call.from << ' ' << Colour{call.color}; break;
    case DrawOp::DrawIcon: out << "DrawIcon " << call.rect; break;
    case DrawOp::Text:
        // std::dec is restored right after the format so that the colour's numbers that follow
        // print in decimal.
        out << "Text \"" << call.text << "\" " << call.rect << " format 0x" << std::hex
            << call.format << std::dec << ' ' << Colour{call.color};
        break;
    }
    out << " | pen " << Colour{call.pen} << " brush " << Colour{call.brush};
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const DrawCall& call)
{
    return out << ToString(call);
}

}  // namespace gdi
