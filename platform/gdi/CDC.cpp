/*
 * Draws on a window of a gdi::Surface. Logical coordinates are offset by m_origin, and drawing is
 * clipped to the width-by-height area at that origin. Pen and brush selections are counted on the
 * objects (m_selections): the stock black pen and white brush are counted at construction, and the
 * current ones are released in the destructor. Selections and most drawing calls append a record,
 * with the current pen and brush colours, to an optional log. Drawing calls also grow m_touched
 * with the clipped surface area they may have changed. Coordinates are widened to 64 bits, then
 * clamped or rejected against gdi::kCoordLimit before rasterising.
 */
#include "gdi/CDC.h"

#include "gdi/PieRaster.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace {

LONG SaturatingAdd(LONG a, LONG b)
{
    // Keeps x + cx from wrapping. With x at the LONG maximum and cx 1 the edge stays at the
    // maximum, so a right or bottom edge never wraps behind its left or top.
    return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{a} + b,
                                                      std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

}  // namespace

void CDC::Reselect(CGdiObject* previous, CGdiObject* next)
{
    assert(next && !next->IsDeleted() && "selecting no pen or brush, or a deleted one");
    // Raising next before lowering previous means reselecting the same object leaves its count
    // unchanged and never drops it to zero on the way.
    ++next->m_selections;
    --previous->m_selections;
}

CDC::CDC(gdi::Surface& surface) : CDC(surface, {0, 0}, surface.Width(), surface.Height()) {}

CDC::CDC(gdi::Surface& surface, POINT origin, int width, int height)
    : m_surface(surface),
      m_origin(origin),
      m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pen(CPen::Stock(BLACK_PEN)),
      m_brush(CBrush::Stock(WHITE_BRUSH))
{
    // The defaults are counted like any selection so that the destructor's decrements balance.
    ++m_pen->m_selections;
    ++m_brush->m_selections;
}

CDC::~CDC()
{
    // Releases whatever is selected at destruction, which need not be the defaults.
    --m_pen->m_selections;
    --m_brush->m_selections;
}

CPen* CDC::SelectObject(CPen* pen)
{
    Reselect(m_pen, pen);
    CPen* previous = m_pen;
    m_pen = pen;
    // Logged after the switch, so the record carries the new pen's colour.
    Log({.op = gdi::DrawOp::SelectPen, .stock = pen->StockIndex()});
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    Reselect(m_brush, brush);
    CBrush* previous = m_brush;
    m_brush = brush;
    Log({.op = gdi::DrawOp::SelectBrush, .stock = brush->StockIndex()});
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    CGdiObject* previous = nullptr;
    // Indices from WHITE_PEN to NULL_PEN select a pen and indices from WHITE_BRUSH to NULL_BRUSH
    // select a brush. Any other index asserts and returns null without logging or changing a
    // selection.
    if (index >= WHITE_PEN && index <= NULL_PEN) {
        CPen* pen = CPen::Stock(index);
        Reselect(m_pen, pen);
        previous = m_pen;
        m_pen = pen;
    } else if (index >= WHITE_BRUSH && index <= NULL_BRUSH) {
        CBrush* brush = CBrush::Stock(index);
        Reselect(m_brush, brush);
        previous = m_brush;
        m_brush = brush;
    } else {
        assert(!"not a stock object index");
        return nullptr;
    }
    Log({.op = gdi::DrawOp::SelectStock, .stock = index});
    return previous;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    // Paints the given colour whatever brush is selected. The rectangle is normalised and clamped
    // to the coordinate limit, and only the part inside the clip counts as touched.
    gdi::FillRect(Canvas(), ToSurfaceClamped(rect), gdi::PixelFromColor(color));
    Touch(ToSurfaceClamped(rect));
    Log({.op = gdi::DrawOp::FillSolidRect, .rect = rect, .color = color});
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillSolidRect(RECT{x, y, SaturatingAdd(x, cx), SaturatingAdd(y, cy)}, color);
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return Pie(RECT{x1, y1, x2, y2}, POINT{x3, y3}, POINT{x4, y4});
}

BOOL CDC::Pie(const RECT& rect, POINT first, POINT second)
{
    // Logged before any check, so a rejected pie still appears in the log.
    Log({.op = gdi::DrawOp::Pie, .rect = rect, .from = first, .to = second});
    const RECT box = gdi::Normalized(rect);
    const auto topLeft = ToSurface(box.left, box.top);
    const auto bottomRight = ToSurface(box.right, box.bottom);
    const auto p1 = ToSurface(first.x, first.y);
    const auto p2 = ToSurface(second.x, second.y);
    // Any corner or radial point beyond the coordinate limit rejects the whole pie. An empty box
    // returns TRUE but draws nothing.
    if (!topLeft || !bottomRight || !p1 || !p2)
        return FALSE;
    const RECT target{topLeft->x, topLeft->y, bottomRight->x, bottomRight->y};
    if (!gdi::IsEmpty(target)) {
        gdi::DrawPie(Canvas(), target, *p1, *p2, PenPixel(), BrushPixel());
        // A pixel's width around the box: its rules are the platform's, not ours to lean on.
        Touch({target.left - 1, target.top - 1, target.right + 1, target.bottom + 1});
    }
    return TRUE;
}

POINT CDC::MoveTo(int x, int y)
{
    // Moves the current position only; nothing is drawn, logged or touched.
    const POINT previous = m_position;
    m_position = {x, y};
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    const POINT from = m_position;
    // The position moves even when the line is then rejected for an out-of-range endpoint.
    m_position = {x, y};
    Log({.op = gdi::DrawOp::LineTo, .from = from, .to = m_position});
    const auto a = ToSurface(from.x, from.y);
    const auto b = ToSurface(x, y);
    if (!a || !b)
        return FALSE;
    // A hollow pen draws nothing and touches nothing, yet the call returns TRUE. The touched box
    // includes both endpoint pixels.
    if (const auto pen = PenPixel()) {
        gdi::DrawLine(Canvas(), *a, *b, false, *pen);
        Touch({std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x) + 1, std::max(a->y, b->y) + 1});
    }
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    const RECT rect{left, top, right, bottom};
    Log({.op = gdi::DrawOp::Rectangle, .rect = rect});
    const RECT box = ToSurfaceClamped(rect);
    const gdi::Canvas canvas = Canvas();
    const auto pen = PenPixel();
    if (const auto brush = BrushPixel()) {
        // With a pen, the brush fills one pixel inside the frame: box 10,10,20,20 fills
        // 11,11,19,19 and the pen frames the outer ring. Without a pen, the brush fills the whole
        // box.
        const RECT inner = pen ? RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1} : box;
        gdi::FillRect(canvas, inner, *brush);
    }
    if (pen)
        gdi::FrameRect(canvas, box, *pen);
    // Counted as touched even when both the pen and the brush draw nothing.
    Touch(box);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    Log({.op = gdi::DrawOp::SetPixel, .from = {x, y}, .color = color});
    // The pixel goes to the raster routine with unclamped 64-bit coordinates, but it counts as
    // touched only when it lies within the coordinate limit. The requested colour is returned.
    gdi::PutPixel(Canvas(), std::int64_t{x} + m_origin.x, std::int64_t{y} + m_origin.y,
                  gdi::PixelFromColor(color));
    if (const auto p = ToSurface(x, y))
        Touch({p->x, p->y, p->x + 1, p->y + 1});
    return color;
}

BOOL CDC::DrawIcon(int x, int y, const gdi::Icon& icon)
{
    Log({.op = gdi::DrawOp::DrawIcon,
         .rect = {x, y, SaturatingAdd(x, icon.width), SaturatingAdd(y, icon.height)}});
    // Drawn at unclamped 64-bit coordinates, while the touched area is the clamped icon box.
    gdi::BlendIcon(Canvas(), std::int64_t{x} + m_origin.x, std::int64_t{y} + m_origin.y, icon);
    Touch(ToSurfaceClamped({x, y, SaturatingAdd(x, icon.width), SaturatingAdd(y, icon.height)}));
    return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    assert((mode == TRANSPARENT || mode == OPAQUE) && "not a background mode");
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF previous = m_bkColor;
    m_bkColor = color;
    return previous;
}

const gdi::Font* CDC::SelectFont(const gdi::Font* font)
{
    // Returns the font in effect, which is the dialog font when none was selected; passing null
    // restores that default.
    const gdi::Font* previous = &GetFont();
    m_font = font;
    return previous;
}

const gdi::Font& CDC::GetFont() const
{
    return m_font ? *m_font : gdi::Font::Dialog();
}

BOOL CDC::TextOut(int x, int y, std::string_view text)
{
    const gdi::Font& font = GetFont();
    // One unclipped line sized to the text, with no prefix processing, so '&' is printed as it
    // stands.
    RECT cell{x, y, SaturatingAdd(x, font.TextWidth(text)), SaturatingAdd(y, font.Height())};
    DrawText(text, cell, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    return TRUE;
}

int CDC::DrawText(std::string_view text, RECT& rect, UINT format)
{
    const gdi::Font& font = GetFont();
    const gdi::TextLayout layout = gdi::LayoutText(font, text, rect, format);
    // DT_CALCRECT only measures: rect receives the laid-out bounds, and nothing is drawn or
    // logged.
    if (format & DT_CALCRECT) {
        rect = layout.bounds;
        return layout.result;
    }
    Log({.op = gdi::DrawOp::Text, .rect = rect, .color = m_textColor, .text = std::string(text),
         .format = format});

    gdi::Canvas canvas = Canvas();
    if (!(format & DT_NOCLIP))
        canvas.clip = gdi::Intersection(canvas.clip, ToSurfaceClamped(rect));
    // Text is counted by the whole area it may reach: lines, cells and underlines alike.
    Touch(canvas.clip);
    const std::uint32_t pixel = gdi::PixelFromColor(m_textColor);
    // A mnemonic's underline: a pixel thick and a pixel below the baseline in the 11-pixel dialog
    // font, as much thicker and lower as a larger font is.
    const int thickness = std::max(1, (font.PixelSize() + 5) / 11);
    const int underlineRow = font.Ascent() + thickness;
    for (const gdi::TextLine& line : layout.lines) {
        const std::int64_t x = std::int64_t{line.origin.x} + m_origin.x;
        const std::int64_t y = std::int64_t{line.origin.y} + m_origin.y;
        // Opaque text is copied with its background already rendered. The cell is widened to at
        // least the laid-out line width and the font height, and it is filled with the background
        // colour first only when it is larger than the rendered run.
        if (m_bkMode == OPAQUE) {
            const gdi::Surface& run = font.RenderOver(line.text, m_textColor, m_bkColor);
            const RECT cell{line.origin.x, line.origin.y,
                            SaturatingAdd(line.origin.x, std::max(line.width, run.Width())),
                            SaturatingAdd(line.origin.y, std::max(font.Height(), run.Height()))};
            if (cell.right - cell.left > run.Width() || cell.bottom - cell.top > run.Height())
                gdi::FillRect(canvas, ToSurfaceClamped(cell), gdi::PixelFromColor(m_bkColor));
            gdi::CopySurface(canvas, x, y, run);
        } else {
            gdi::BlendIcon(canvas, x, y, font.Render(line.text, m_textColor));
        }
        for (const gdi::TextLine::Span& span : line.underlines) {
            // Spans are in logical x, and the row is measured from the line's top.
            const RECT underline{span.left, line.origin.y + underlineRow, span.right,
                                 line.origin.y + underlineRow + thickness};
            gdi::FillRect(canvas, ToSurfaceClamped(underline), pixel);
        }
    }
    return layout.result;
}

gdi::Canvas CDC::Canvas() const
{
    const std::int64_t left = m_origin.x;
    const std::int64_t top = m_origin.y;
    // The window at the origin, trimmed to the surface; this is the clip for all drawing and
    // touching.
    return {m_surface, gdi::ClipToSurface(m_surface, left, top, left + m_width, top + m_height)};
}

std::optional<POINT> CDC::ToSurface(std::int64_t x, std::int64_t y) const
{
    x += m_origin.x;
    y += m_origin.y;
    // Out of range after the offset gives no point, and callers then refuse the call.
    if (x < -gdi::kCoordLimit || x > gdi::kCoordLimit || y < -gdi::kCoordLimit || y > gdi::kCoordLimit)
        return std::nullopt;
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

RECT CDC::ToSurfaceClamped(const RECT& rect) const
{
    // Each edge is offset and clamped separately, so an out-of-range rectangle shrinks instead of
    // being rejected.
    const RECT r = gdi::Normalized(rect);
    const auto clamp = [](std::int64_t v) {
        return static_cast<LONG>(std::clamp(v, -gdi::kCoordLimit, gdi::kCoordLimit));
    };
    return {clamp(std::int64_t{r.left} + m_origin.x), clamp(std::int64_t{r.top} + m_origin.y),
            clamp(std::int64_t{r.right} + m_origin.x), clamp(std::int64_t{r.bottom} + m_origin.y)};
}

void CDC::Touch(const RECT& surfaceRect)
{
    // Clipped first, so m_touched never reaches outside the drawing area.
    m_touched = gdi::Union(m_touched, gdi::Intersection(Canvas().clip, surfaceRect));
}

std::optional<std::uint32_t> CDC::PenPixel() const
{
    // Empty for a pen that draws nothing, which callers take as "skip the outline".
    if (m_pen->DrawsNothing())
        return std::nullopt;
    return gdi::PixelFromColor(m_pen->Color());
}

std::optional<std::uint32_t> CDC::BrushPixel() const
{
    if (m_brush->DrawsNothing())
        return std::nullopt;
    return gdi::PixelFromColor(m_brush->Color());
}

void CDC::Log(gdi::DrawCall call) const
{
    // With no log attached nothing is recorded. Hollow pens and brushes leave their colour fields
    // as given.
    if (!m_log)
        return;
    if (!m_pen->DrawsNothing())
        call.pen = m_pen->Color();
    if (!m_brush->DrawsNothing())
        call.brush = m_brush->Color();
    m_log->push_back(call);
}
