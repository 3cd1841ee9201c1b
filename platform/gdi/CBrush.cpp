/*
 * Builds solid brushes and hands out the six stock brushes. The stock brushes are function-local
 * statics, all constructed on the first Stock call whatever its index, and they live for the rest
 * of the program.
 */
#include "gdi/CBrush.h"

#include <cassert>

// A user brush carries stock index -1 and is never hollow.
CBrush::CBrush(COLORREF color) : CGdiObject(Kind::Brush, -1), m_color(color), m_hollow(false)
{
}

CBrush::CBrush(StockTag, int stockIndex, COLORREF color, bool hollow)
    : CGdiObject(Kind::Brush, stockIndex), m_color(color), m_hollow(hollow)
{
}

CBrush* CBrush::Stock(int index)
{
    static CBrush white(StockTag{}, WHITE_BRUSH, RGB(255, 255, 255), false);
    static CBrush ltgray(StockTag{}, LTGRAY_BRUSH, RGB(192, 192, 192), false);
    static CBrush gray(StockTag{}, GRAY_BRUSH, RGB(128, 128, 128), false);
    static CBrush dkgray(StockTag{}, DKGRAY_BRUSH, RGB(64, 64, 64), false);
    static CBrush black(StockTag{}, BLACK_BRUSH, RGB(0, 0, 0), false);
    // The only hollow stock brush; its colour is ignored wherever DrawsNothing is checked.
    static CBrush none(StockTag{}, NULL_BRUSH, RGB(0, 0, 0), true);
    switch (index) {
    case WHITE_BRUSH: return &white;
    case LTGRAY_BRUSH: return &ltgray;
    case GRAY_BRUSH: return &gray;
    case DKGRAY_BRUSH: return &dkgray;
    case BLACK_BRUSH: return &black;
    case NULL_BRUSH: return &none;
    // An unknown index asserts, and returns null where asserts are compiled out.
    default: assert(!"not a stock brush"); return nullptr;
    }
}
