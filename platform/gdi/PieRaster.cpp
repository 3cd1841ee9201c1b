#include "gdi/PieRaster.h"

#include <cassert>
#include <cmath>

namespace gdi {
namespace {

// Coordinates are doubled so that the centre of an even-sized box stays on the grid; the
// products below are then exact in double for ellipses up to about 8000 pixels across.
struct Ellipse {
    std::int64_t cx2;
    std::int64_t cy2;
    double ww;  // squared box width
    double hh;  // squared box height

    bool Inside(std::int64_t x, std::int64_t y) const
    {
        const auto dx = static_cast<double>(2 * x - cx2);
        const auto dy = static_cast<double>(2 * y - cy2);
        return dx * dx * hh + dy * dy * ww <= ww * hh;
    }

    bool OnArc(std::int64_t x, std::int64_t y) const
    {
        return !Inside(x - 1, y) || !Inside(x + 1, y) || !Inside(x, y - 1) || !Inside(x, y + 1);
    }
};

// A direction with y growing upward, so that positive angles turn counter-clockwise on screen.
struct Dir {
    double x;
    double y;
};

double Cross(Dir a, Dir b) { return a.x * b.y - a.y * b.x; }
double Dot(Dir a, Dir b) { return a.x * b.x + a.y * b.y; }

// Whether the counter-clockwise turn from `from` to `v` is less than half a turn.
bool InFirstHalf(Dir from, Dir v)
{
    const double c = Cross(from, v);
    return c > 0 || (c == 0 && Dot(from, v) > 0);
}

class Wedge {
public:
    Wedge(Dir from, Dir to)
        : m_from(from), m_to(to), m_full(Cross(from, to) == 0 && Dot(from, to) > 0)
    {
    }

    bool Full() const { return m_full; }

    bool Contains(Dir v) const
    {
        if (m_full || (v.x == 0 && v.y == 0))
            return true;
        const bool vFirst = InFirstHalf(m_from, v);
        const bool toFirst = InFirstHalf(m_from, m_to);
        if (vFirst != toFirst)
            return vFirst;
        return Cross(v, m_to) >= 0;
    }

private:
    Dir m_from;
    Dir m_to;
    bool m_full;
};

Dir ScreenDir(const Ellipse& e, std::int64_t x, std::int64_t y)
{
    return {static_cast<double>(2 * x - e.cx2), static_cast<double>(e.cy2 - 2 * y)};
}

Dir RayDir(const Ellipse& e, POINT p)
{
    const Dir d = ScreenDir(e, p.x, p.y);
    return d.x == 0 && d.y == 0 ? Dir{1, 0} : d;
}

std::int64_t FloorHalf(std::int64_t v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

POINT ArcEnd(const Ellipse& e, Dir ray)
{
    const double w = std::sqrt(e.ww);
    const double h = std::sqrt(e.hh);
    const double s = 1 / std::sqrt((ray.x / w) * (ray.x / w) + (ray.y / h) * (ray.y / h));
    const double x2 = static_cast<double>(e.cx2) + s * ray.x;
    const double y2 = static_cast<double>(e.cy2) - s * ray.y;
    return {static_cast<LONG>(std::floor(x2 / 2 + 0.5)), static_cast<LONG>(std::floor(y2 / 2 + 0.5))};
}

}  // namespace

void DrawPie(const Canvas& canvas, const RECT& box, POINT first, POINT second,
             std::optional<std::uint32_t> pen, std::optional<std::uint32_t> brush)
{
    assert(!IsEmpty(box));
    const std::int64_t w = std::int64_t{box.right} - box.left;
    const std::int64_t h = std::int64_t{box.bottom} - box.top;
    const Ellipse e{std::int64_t{box.left} + box.right - 1, std::int64_t{box.top} + box.bottom - 1,
                    static_cast<double>(w * w), static_cast<double>(h * h)};
    const Wedge wedge(RayDir(e, first), RayDir(e, second));

    const RECT area = Intersection(box, canvas.clip);
    if (IsEmpty(area))
        return;
    if (pen || brush) {
        for (LONG y = area.top; y < area.bottom; ++y) {
            std::uint32_t* row = canvas.surface.Row(y);
            for (LONG x = area.left; x < area.right; ++x) {
                if (!e.Inside(x, y) || !wedge.Contains(ScreenDir(e, x, y)))
                    continue;
                if (pen && e.OnArc(x, y))
                    row[x] = *pen;
                else if (brush)
                    row[x] = *brush;
            }
        }
    }
    if (!pen)
        return;

    const POINT centre{static_cast<LONG>(FloorHalf(e.cx2)), static_cast<LONG>(FloorHalf(e.cy2))};
    const auto radial = [&](POINT end) {
        VisitLine(centre, end, true, area, [&](std::int64_t x, std::int64_t y) {
            if (e.Inside(x, y))
                canvas.surface.Row(static_cast<int>(y))[x] = *pen;
        });
    };
    radial(ArcEnd(e, RayDir(e, first)));
    if (!wedge.Full())
        radial(ArcEnd(e, RayDir(e, second)));
}

}  // namespace gdi
