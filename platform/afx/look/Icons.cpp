/*
 * Renders the exclamation icon by testing points against shapes given on a 32-unit grid. Each
 * pixel takes sixteen samples and sorts each one as empty, border, yellow fill or black mark. The
 * counts then give the pixel's alpha and colour.
 */
#include "afx/look/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace look {
namespace {

struct Vec {
    double x;
    double y;
};

double Cross(Vec o, Vec a, Vec b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double SegmentDistance(Vec p, Vec a, Vec b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // t is p's projection onto the segment, clamped to its ends, so the result is the distance to
    // the nearest point of the segment.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// 0 inside the triangle; corners come out rounded when this is compared with a radius.
double TriangleDistance(Vec p, const Vec (&v)[3])
{
    const double c0 = Cross(v[0], v[1], p);
    const double c1 = Cross(v[1], v[2], p);
    const double c2 = Cross(v[2], v[0], p);
    // The three cross products share a sign only inside the triangle or on its edges, whichever
    // way its corners wind.
    if ((c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0))
        return 0;
    return std::min({SegmentDistance(p, v[0], v[1]), SegmentDistance(p, v[1], v[2]),
                     SegmentDistance(p, v[2], v[0])});
}

enum class Ink { None, Border, Fill, Mark };

Ink InkAt(Vec p)
{
    static constexpr Vec kTriangle[3] = {{16, 3.5}, {3.2, 27.6}, {28.8, 27.6}};
    constexpr double kOuter = 2.4;
    constexpr double kBorder = 1.4;
    const double d = TriangleDistance(p, kTriangle);
    // Points within 2.4 of the triangle are inked. The outer 1.4 of that band is border; the inner
    // 1.0 and the triangle itself are fill or mark.
    if (d > kOuter)
        return Ink::None;
    if (d > kOuter - kBorder)
        return Ink::Border;
    // The '!': a bar narrowing downwards, then a round dot.
    if (p.y >= 10.5 && p.y <= 21) {
        // The bar's half width is 1.9 at its top and 1.3 at its foot: at y 21 it is 1.9 minus 0.6.
        const double halfWidth = 1.9 - 0.6 * (p.y - 10.5) / 10.5;
        if (std::abs(p.x - 16) <= halfWidth)
            return Ink::Mark;
    }
    if (std::hypot(p.x - 16, p.y - 24.2) <= 1.9)
        return Ink::Mark;
    return Ink::Fill;
}

}  // namespace

gdi::Icon ExclamationIcon(int size)
{
    constexpr int kDrawnSize = 32;  // the size the shapes above are given in
    constexpr int kSamples = 4;  // per axis
    constexpr std::uint32_t kYellow = 0xFFFF00;
    // Example with size 16: unit is 2, so the samples for pixel column 3 lie at 6.25, 6.75, 7.25
    // and 7.75 units.
    const double unit = static_cast<double>(kDrawnSize) / size;
    gdi::Icon icon{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            int yellow = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Vec p{(x + (sx + 0.5) / kSamples) * unit, (y + (sy + 0.5) / kSamples) * unit};
                    const Ink ink = InkAt(p);
                    covered += ink != Ink::None;
                    yellow += ink == Ink::Fill;
                }
            }
            // Uncovered pixels keep their zero value and stay transparent.
            if (covered == 0)
                continue;
            // Straight alpha: the colour is the mix of what covers the pixel.
            const std::uint32_t alpha = static_cast<std::uint32_t>(covered * 255 / (kSamples * kSamples));
            const std::uint32_t level = static_cast<std::uint32_t>(yellow * 255 / covered);
            const std::uint32_t rgb = (((kYellow >> 16) & 0xFF) * level / 255) << 16 |
                                      (((kYellow >> 8) & 0xFF) * level / 255) << 8 |
                                      ((kYellow & 0xFF) * level / 255);
            icon.argb[static_cast<std::size_t>(y) * size + x] = alpha << 24 | rgb;
        }
    }
    return icon;
}

}  // namespace look
