/*
 * Pixel writers and rectangle arithmetic for surfaces. Each writer first intersects its extent
 * with canvas.clip and only then indexes surface rows, so it relies on Canvas keeping the clip
 * inside the surface. ClipToSurface turns 64-bit extents into RECTs by clamping and then
 * intersecting with the surface bounds. BlendPixel is the one blending rule, and BlendIcon calls
 * it only for partly transparent pixels.
 */
#include "gdi/Raster.h"

#include <cassert>
#include <cstring>

namespace gdi {
namespace {

// Clamping before narrowing keeps a far-off extent such as 2^40 at kCoordLimit instead of letting
// the cast to LONG wrap it; the intersection with the surface then cuts it down.
LONG ToLong(std::int64_t v)
{
    return static_cast<LONG>(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit));
}

}  // namespace

// Example: a = 128, s = 255, d = 0 gives (32640 + 127) / 255 = 128; a = 0 gives back d. The top
// byte of the result is always 0.
std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t argb)
{
    const std::uint32_t a = argb >> 24;
    if (a == 255)
        return argb & 0xFFFFFF;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = (argb >> shift) & 0xFF;
        const std::uint32_t d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Corners given in either order come out ordered: {5, 5, 1, 1} becomes {1, 1, 5, 5}.
RECT Normalized(const RECT& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// Disjoint inputs give an inverted rectangle, e.g. {0,0,4,4} and {6,0,8,4} give {6,0,4,4}; callers
// test it with IsEmpty.
RECT Intersection(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Without these checks an empty rectangle's position would stretch the result.
RECT Union(const RECT& a, const RECT& b)
{
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT ClipToSurface(const Surface& surface, std::int64_t left, std::int64_t top,
                   std::int64_t right, std::int64_t bottom)
{
    return Intersection({ToLong(left), ToLong(top), ToLong(right), ToLong(bottom)},
                        {0, 0, surface.Width(), surface.Height()});
}

// Only the clip is tested, so the clip must already lie within the surface.
void PutPixel(const Canvas& canvas, std::int64_t x, std::int64_t y, std::uint32_t pixel)
{
    const RECT& c = canvas.clip;
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
        canvas.surface.Row(static_cast<int>(y))[x] = pixel;
}

void FillRect(const Canvas& canvas, const RECT& box, std::uint32_t pixel)
{
    const RECT r = Intersection(box, canvas.clip);
    if (IsEmpty(r))
        return;
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill(canvas.surface.Row(y) + r.left, canvas.surface.Row(y) + r.right, pixel);
}

// The four strips overlap at the corners, which get the same pixel twice.
void FrameRect(const Canvas& canvas, const RECT& box, std::uint32_t pixel)
{
    if (IsEmpty(box))
        return;
    FillRect(canvas, {box.left, box.top, box.right, box.top + 1}, pixel);
    FillRect(canvas, {box.left, box.bottom - 1, box.right, box.bottom}, pixel);
    FillRect(canvas, {box.left, box.top, box.left + 1, box.bottom}, pixel);
    FillRect(canvas, {box.right - 1, box.top, box.right, box.bottom}, pixel);
}

// VisitLine gets the clip, so every visited point is already inside it and can index the row
// directly.
void DrawLine(const Canvas& canvas, POINT from, POINT to, bool includeLast, std::uint32_t pixel)
{
    VisitLine(from, to, includeLast, canvas.clip, [&](std::int64_t x, std::int64_t y) {
        canvas.surface.Row(static_cast<int>(y))[x] = pixel;
    });
}

// x0..x1 and y0..y1 are the icon's overlap with the clip in surface pixels. An icon at x = -3 and
// 8 wide against clip.left 0 gives x0 = 0 and x1 = 5, and reading starts at icon column 3.
void BlendIcon(const Canvas& canvas, std::int64_t x, std::int64_t y, const Icon& icon)
{
    assert(icon.argb.size() == static_cast<std::size_t>(icon.width) * icon.height);
    const RECT& c = canvas.clip;
    const std::int64_t x0 = std::max<std::int64_t>(x, c.left);
    const std::int64_t x1 = std::min<std::int64_t>(x + icon.width, c.right);
    const std::int64_t y0 = std::max<std::int64_t>(y, c.top);
    const std::int64_t y1 = std::min<std::int64_t>(y + icon.height, c.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (std::int64_t sy = y0; sy < y1; ++sy) {
        std::uint32_t* row = canvas.surface.Row(static_cast<int>(sy));
        const std::uint32_t* from = &icon.argb[static_cast<std::size_t>(sy - y) * icon.width + (x0 - x)];
        for (std::int64_t sx = x0; sx < x1; ++sx, ++from) {
            // Most of a text cell is clear and most of a glyph solid: neither needs the arithmetic.
            const std::uint32_t a = *from >> 24;
            if (a == 0)
                continue;
            row[sx] = a == 255 ? *from & 0xFFFFFF : BlendPixel(row[sx], *from);
        }
    }
}

// The overlap is worked out as in BlendIcon, but each row is copied whole with memcpy, so the top
// byte goes across unchanged.
void CopySurface(const Canvas& canvas, std::int64_t x, std::int64_t y, const Surface& pixels)
{
    const RECT& c = canvas.clip;
    const std::int64_t x0 = std::max<std::int64_t>(x, c.left);
    const std::int64_t x1 = std::min<std::int64_t>(x + pixels.Width(), c.right);
    const std::int64_t y0 = std::max<std::int64_t>(y, c.top);
    const std::int64_t y1 = std::min<std::int64_t>(y + pixels.Height(), c.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (std::int64_t sy = y0; sy < y1; ++sy)
        std::memcpy(canvas.surface.Row(static_cast<int>(sy)) + x0,
                    pixels.Row(static_cast<int>(sy - y)) + (x0 - x),
                    static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
}

}  // namespace gdi
