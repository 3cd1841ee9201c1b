#pragma once
// A solid brush fills shapes.

#include "gdi/CGdiObject.h"
#include "gdi/Color.h"

class CBrush : public CGdiObject {
public:
    explicit CBrush(COLORREF color);
    ~CBrush() = default;

    // WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH or NULL_BRUSH; never
    // destroyed.
    static CBrush* Stock(int index);

    COLORREF Color() const { return m_color; }
    bool DrawsNothing() const { return m_hollow; }

private:
    struct StockTag {};
    CBrush(StockTag, int stockIndex, COLORREF color, bool hollow);

    COLORREF m_color;
    bool m_hollow;
};
