/*
 * Computes the tachometer's pixels and lists the pie wedges to paint, without touching a drawing
 * context. GeometryFor derives every point from the client size, and RimPoint places an angle on
 * the rim. StepAngle rate-limits the needle. The wedge functions return zones in painting order
 * for the background and for one update.
 */
#include "engine/GaugeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gauge {

Geometry GeometryFor(int width, int height)
{
    Geometry g{};
    g.cx = width / 2;
    // The centre sits 5 pixels above the bottom edge. A 200 by 110 client gives cx 100, cy 105 and
    // r 90, so a width of 20 or less has no drawable radius.
    g.cy = height - 5;
    g.r = g.cx - 10;
    g.zone = {g.cx - g.r, g.cy - g.r, g.cx + g.r, g.cy + g.r};
    g.leftEnd = {g.cx - g.r, g.cy - 1};
    g.rightEnd = {g.cx + g.r, g.cy - 1};
    g.hub = {g.cx - 5, g.cy - 5, g.cx + 5, g.cy + 5};
    g.hubFrom = {g.cx + 5, g.cy - 1};
    g.hubTo = {g.cx - 5, g.cy - 1};
    return g;
}

POINT RimPoint(const Geometry& g, double radians, bool lifted)
{
    int dx = static_cast<int>(g.r * std::cos(radians));
    int dy = static_cast<int>(g.r * std::sin(radians));
    POINT p{g.cx - dx, g.cy - dy};
    if (lifted && dy == 0)
        p.y = g.cy - 3;
    return p;
}

int StepAngle(int angle, int target)
{
    // 64 bits: the target may be any 32-bit value.
    std::int64_t a = angle;
    std::int64_t t = target;
    // Angle 170 toward 300 stops at 180. Angle 3 toward 0 drops to 0.
    if (a < t)
        a = std::min<std::int64_t>(a + std::min<std::int64_t>(t - a, kMaxRise), 180);
    else if (a > t)
        a = std::max<std::int64_t>(a - std::min<std::int64_t>(a - t, kMaxFall), 0);
    return static_cast<int>(a);
}

std::vector<Wedge> BackgroundWedges(const Geometry& g, POINT q)
{
    return {{Zone::UnlitRed, g.rightEnd, {q.x - 1, q.y}}, {Zone::UnlitGreen, q, g.leftEnd}};
}

std::vector<Wedge> UpdateWedges(const Geometry& g, POINT q, bool rising, POINT p)
{
    const Wedge wholeLitGreen{Zone::LitGreen, q, g.leftEnd};  // U3
    // The wedges are painted over what is already shown. A fall first repaints the whole red zone
    // unlit, then unlits green back to p.
    if (rising) {
        if (p.x < q.x)
            return {{Zone::LitGreen, p, g.leftEnd}};
        if (p.x > q.x)
            return {{Zone::LitRed, p, q}, wholeLitGreen};
        return {wholeLitGreen};
    }
    if (p.x < q.x)
        return {{Zone::UnlitRed, g.rightEnd, {q.x - 1, q.y}}, {Zone::UnlitGreen, q, p}};
    return {{Zone::UnlitRed, g.rightEnd, p}};
}

}  // namespace gauge
