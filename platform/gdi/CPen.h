#pragma once
// A pen outlines shapes. Every pen draws one pixel wide and solid: wider pens and other
// styles than PS_SOLID and PS_NULL are drawn as solid 1-pixel pens (nothing in the program
// asks for them).

#include "gdi/CGdiObject.h"
#include "gdi/Color.h"

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

class CPen : public CGdiObject {
public:
    CPen(int style, int width, COLORREF color);
    ~CPen() = default;

    // WHITE_PEN, BLACK_PEN or NULL_PEN; never destroyed.
    static CPen* Stock(int index);

    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }
    bool DrawsNothing() const { return m_style == PS_NULL; }

private:
    struct StockTag {};
    CPen(StockTag, int stockIndex, int style, COLORREF color);

    int m_style;
    int m_width;
    COLORREF m_color;
};
