#pragma once
// A drawing context: draws into a surface through an origin and a clip rectangle, so that a
// control draws into its client area inside its window's surface with (0,0) at the area's
// top-left. A new context has the stock black pen and the stock white brush selected.
//
// Coordinates are limited to ±2^27 after the origin is added, as on the classic platform:
// rectangles are cut down to that range (which changes nothing that can be seen); a line or
// Pie reaching beyond it draws nothing and returns FALSE.
//
// Text is drawn with the selected font (the dialog font at first) in the text colour (black
// at first). In TRANSPARENT background mode it is anti-aliased over what is there. In OPAQUE
// mode each line's text cell is painted in the background colour first; as that is all the
// glyphs go over, the font hands the line over finished and drawing it is a copy. Unlike the
// classic platform, a new context starts TRANSPARENT (with a white background colour): the
// controls paint their own faces.

#include "gdi/CBrush.h"
#include "gdi/CPen.h"
#include "gdi/DrawCall.h"
#include "gdi/Font.h"
#include "gdi/Icon.h"
#include "gdi/Raster.h"
#include "gdi/Surface.h"

#include <optional>
#include <string_view>
#include <vector>

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

class CDC {
public:
    // The whole surface.
    explicit CDC(gdi::Surface& surface);
    // The area of `width` × `height` pixels at `origin` in the surface (cut down to the
    // surface when it reaches beyond).
    CDC(gdi::Surface& surface, POINT origin, int width, int height);
    virtual ~CDC();

    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Appends one entry per drawing and selecting call to `log` (not owned); nullptr stops.
    void Record(std::vector<gdi::DrawCall>* log) { m_log = log; }

    // Each returns the object previously selected of the same kind.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const { return m_pen; }
    CBrush* GetCurrentBrush() const { return m_brush; }

    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);

    // Right and bottom are excluded. Swapped corners are put in order; an empty rectangle
    // draws nothing. Pixel rules: gdi/PieRaster.h.
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(const RECT& rect, POINT first, POINT second);

    // The previous current position.
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Draws from the current position up to, not including, (x, y), which becomes current.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }

    // Outline with the pen on the rectangle's outermost pixels, the rest filled with the
    // brush; right and bottom are excluded.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }

    COLORREF SetPixel(int x, int y, COLORREF color);
    BOOL DrawIcon(int x, int y, const gdi::Icon& icon);

    COLORREF SetTextColor(COLORREF color);  // the previous colour
    COLORREF GetTextColor() const { return m_textColor; }
    int SetBkMode(int mode);  // TRANSPARENT or OPAQUE; the previous mode
    int GetBkMode() const { return m_bkMode; }
    COLORREF SetBkColor(COLORREF color);  // the previous colour
    COLORREF GetBkColor() const { return m_bkColor; }
    // `font` is not owned and must outlive its selection; nullptr selects the dialog font.
    // The previous font.
    const gdi::Font* SelectFont(const gdi::Font* font);
    const gdi::Font& GetFont() const;

    // One line with its text cell's top-left at (x, y); '&' is drawn as it is.
    BOOL TextOut(int x, int y, std::string_view text);
    // Lays `text` out in `rect` (gdi::LayoutText) and draws it clipped to `rect` unless
    // DT_NOCLIP. With DT_CALCRECT nothing is drawn: `rect` gets the right and bottom that
    // bound the text. Returns the text's height, or with DT_SINGLELINE and DT_VCENTER or
    // DT_BOTTOM the offset from rect.top to the bottom of the text.
    int DrawText(std::string_view text, RECT& rect, UINT format);

    gdi::Surface& GetSurface() const { return m_surface; }
    POINT GetOrigin() const { return m_origin; }
    // The drawing area in its own coordinates, before cutting it down to the surface.
    RECT GetClipBox() const { return {0, 0, m_width, m_height}; }
    // Surface pixels that the drawing so far may have changed: a rectangle holding every one of
    // them (empty when nothing was drawn), so that only it need be shown again.
    RECT Touched() const { return m_touched; }

private:
    gdi::Canvas Canvas() const;
    std::optional<POINT> ToSurface(std::int64_t x, std::int64_t y) const;
    RECT ToSurfaceClamped(const RECT& rect) const;
    std::optional<std::uint32_t> PenPixel() const;
    std::optional<std::uint32_t> BrushPixel() const;
    void Log(gdi::DrawCall call) const;
    void Touch(const RECT& surfaceRect);  // within the drawing area
    static void Reselect(CGdiObject* previous, CGdiObject* next);

    gdi::Surface& m_surface;
    POINT m_origin;
    LONG m_width;
    LONG m_height;
    CPen* m_pen;
    CBrush* m_brush;
    POINT m_position{0, 0};
    COLORREF m_textColor = 0;
    int m_bkMode = TRANSPARENT;
    COLORREF m_bkColor = RGB(255, 255, 255);
    const gdi::Font* m_font = nullptr;  // nullptr: the dialog font, loaded on first use
    std::vector<gdi::DrawCall>* m_log = nullptr;
    RECT m_touched{0, 0, 0, 0};
};
