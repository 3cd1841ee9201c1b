#pragma once
// The rasteriser: puts pixels into a surface, never outside the canvas's clip. Coordinates
// are surface pixels. A RECT covers its left column and top row but not its right column
// and bottom row. Callers keep coordinates within ±kCoordLimit, which keeps every product
// below well inside 64 bits (the classic platform has the same 27-bit limit).

#include "gdi/Icon.h"
#include "gdi/Surface.h"
#include "win/WinTypes.h"

#include <algorithm>
#include <cstdint>

namespace gdi {

inline constexpr std::int64_t kCoordLimit = (std::int64_t{1} << 27) - 1;

struct Canvas {
    Surface& surface;
    RECT clip;  // already within the surface
};

RECT Normalized(const RECT& r);
RECT Intersection(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);
// The smallest rectangle holding both; an empty one adds nothing.
RECT Union(const RECT& a, const RECT& b);

// `area` (any 64-bit extent) cut down to the surface.
RECT ClipToSurface(const Surface& surface, std::int64_t left, std::int64_t top,
                   std::int64_t right, std::int64_t bottom);

void PutPixel(const Canvas& canvas, std::int64_t x, std::int64_t y, std::uint32_t pixel);
void FillRect(const Canvas& canvas, const RECT& box, std::uint32_t pixel);
// The one-pixel border of `box`: its left and top columns and its last column and row.
void FrameRect(const Canvas& canvas, const RECT& box, std::uint32_t pixel);
void DrawLine(const Canvas& canvas, POINT from, POINT to, bool includeLast, std::uint32_t pixel);
// `argb` (straight alpha) over `dst` (0x00RRGGBB): each channel (s·a + d·(255 − a)) / 255,
// rounded to nearest. Every blended pixel goes through this one rule.
std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t argb);
void BlendIcon(const Canvas& canvas, std::int64_t x, std::int64_t y, const Icon& icon);
// `pixels` with its top-left at (x, y), copied row by row as they are.
void CopySurface(const Canvas& canvas, std::int64_t x, std::int64_t y, const Surface& pixels);

// How VisitLine rounds a minor coordinate that falls halfway between two pixels.
enum class Halves {
    AwayFromStart,  // the Bresenham choice
    TowardTopLeft,  // to the smaller coordinate, whichever end the line starts from
};

// Visits, in order from `from`, the pixels of the line that lie in `clip`. Step k along the
// major axis moves the minor axis by k * minor / major rounded to nearest, halves as `halves`
// says. Work is bounded by the clip, not by the line's length.
template <class Visit>
void VisitLine(POINT from, POINT to, bool includeLast, const RECT& clip, Visit&& visit,
               Halves halves = Halves::AwayFromStart)
{
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t dMajor = xMajor ? dx : dy;
    const std::int64_t dMinor = xMajor ? dy : dx;
    const std::int64_t major = dMajor < 0 ? -dMajor : dMajor;
    const std::int64_t minor = dMinor < 0 ? -dMinor : dMinor;
    const std::int64_t sMajor = dMajor < 0 ? -1 : 1;
    const std::int64_t sMinor = dMinor < 0 ? -1 : 1;
    const std::int64_t a0 = xMajor ? from.x : from.y;
    const std::int64_t b0 = xMajor ? from.y : from.x;
    const std::int64_t aLo = xMajor ? clip.left : clip.top;
    const std::int64_t aHi = (xMajor ? clip.right : clip.bottom) - 1;
    const std::int64_t bLo = xMajor ? clip.top : clip.left;
    const std::int64_t bHi = (xMajor ? clip.bottom : clip.right) - 1;

    std::int64_t kFirst = sMajor > 0 ? aLo - a0 : a0 - aHi;
    std::int64_t kLast = sMajor > 0 ? aHi - a0 : a0 - aLo;
    kFirst = std::max<std::int64_t>(kFirst, 0);
    kLast = std::min(kLast, includeLast ? major : major - 1);
    // Halves toward the smaller coordinate go back toward `from` when the minor axis grows.
    const std::int64_t bias = halves == Halves::TowardTopLeft && sMinor > 0 ? major - 1 : major;
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        const std::int64_t step = major == 0 ? 0 : (2 * k * minor + bias) / (2 * major);
        const std::int64_t a = a0 + sMajor * k;
        const std::int64_t b = b0 + sMinor * step;
        if (b < bLo || b > bHi)
            continue;
        if (xMajor)
            visit(a, b);
        else
            visit(b, a);
    }
}

}  // namespace gdi
