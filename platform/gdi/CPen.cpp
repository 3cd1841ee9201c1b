/*
 * Builds caller-owned pens and the three stock pens, which are function-local statics made on the
 * first Stock call and kept to program exit.
 */
#include "gdi/CPen.h"

#include <cassert>

CPen::CPen(int style, int width, COLORREF color)
    : CGdiObject(Kind::Pen, -1), m_style(style), m_width(width), m_color(color)
{
}

CPen::CPen(StockTag, int stockIndex, int style, COLORREF color)
    : CGdiObject(Kind::Pen, stockIndex), m_style(style), m_width(1), m_color(color)
{
}

CPen* CPen::Stock(int index)
{
    static CPen white(StockTag{}, WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    static CPen black(StockTag{}, BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    static CPen none(StockTag{}, NULL_PEN, PS_NULL, RGB(0, 0, 0));
    switch (index) {
    case WHITE_PEN: return &white;
    case BLACK_PEN: return &black;
    case NULL_PEN: return &none;
    // Any other index is a programming mistake; without asserts it returns nullptr.
    default: assert(!"not a stock pen"); return nullptr;
    }
}
