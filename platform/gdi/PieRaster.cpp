#include "gdi/PieRaster.h"

#include <cassert>
#include <cmath>
#include <vector>

namespace gdi {
namespace {

__extension__ using Wide = __int128;  // squares of squares of 28-bit values

// A direction with y growing upward, so that positive angles turn counter-clockwise on screen.
struct Dir {
    std::int64_t x;
    std::int64_t y;
    bool operator==(const Dir&) const = default;
};

std::int64_t Cross(Dir a, Dir b) { return a.x * b.y - a.y * b.x; }
std::int64_t Dot(Dir a, Dir b) { return a.x * b.x + a.y * b.y; }

// Whether the counter-clockwise turn from `from` to `v` is less than half a turn.
bool InFirstHalf(Dir from, Dir v)
{
    const std::int64_t c = Cross(from, v);
    return c > 0 || (c == 0 && Dot(from, v) > 0);
}

// Whether, turning counter-clockwise from `from`, `v` comes strictly before `w`.
bool Before(Dir from, Dir v, Dir w)
{
    const bool vFirst = InFirstHalf(from, v);
    if (vFirst != InFirstHalf(from, w))
        return vFirst;
    return Cross(v, w) > 0;
}

// The directions from `from` counter-clockwise to `to`, both included; all of them when `full`.
class Wedge {
public:
    Wedge(Dir from, Dir to, bool full) : m_from(from), m_to(to), m_full(full) {}

    bool Contains(Dir v) const
    {
        return m_full || (v.x == 0 && v.y == 0) || !Before(m_from, m_to, v);
    }

private:
    Dir m_from;
    Dir m_to;
    bool m_full;
};

bool SameDirection(Dir a, Dir b) { return Cross(a, b) == 0 && Dot(a, b) > 0; }

// The ellipse through the centres of the box's outermost pixels, in doubled coordinates so that
// a centre between pixels stays on the grid: u = 2x - x0 and v = 2y - y0 are a pixel's offsets
// from the centre, a and b the radii (all doubled).
struct Ellipse {
    std::int64_t x0, y0;
    std::int64_t a, b;

    // Columns where the outline is flatter than 45 degrees carry one outline pixel above and one
    // below the centre; rows where it is steeper carry one left and one right.
    bool FlatColumn(std::int64_t u) const
    {
        return Wide{u} * u * (Wide{a} * a + Wide{b} * b) <= Wide{a} * a * a * a;
    }
    bool SteepRow(std::int64_t v) const
    {
        return Wide{v} * v * (Wide{a} * a + Wide{b} * b) <= Wide{b} * b * b * b;
    }

    // The outline pixel's offset across a column (or row) at offset `along`: the half chord
    // across * sqrt(1 - (along / alongRadius)^2) rounded to the nearest pixel, halves toward the
    // centre. Offsets across keep the parity of `across`.
    static std::int64_t HalfChord(std::int64_t along, std::int64_t alongRadius, std::int64_t across)
    {
        const Wide need = Wide{across} * across * (Wide{alongRadius} * alongRadius - Wide{along} * along);
        const Wide aa = Wide{alongRadius} * alongRadius;
        // The pixel at offset q (q - 1 < chord <= q + 1) is the first one reaching the chord.
        const auto reaches = [&](std::int64_t q) { return q + 1 >= 0 && aa * (q + 1) * (q + 1) >= need; };
        const double ratio = static_cast<double>(along) / static_cast<double>(alongRadius);
        const double chord = static_cast<double>(across) * std::sqrt(std::max(0.0, 1 - ratio * ratio));
        const std::int64_t lowest = across % 2 == 0 ? 0 : -1;
        std::int64_t q = static_cast<std::int64_t>(chord) - 3;
        if ((q - across) % 2 != 0)
            --q;
        q = std::max(q, lowest);
        while (!reaches(q))
            q += 2;
        while (q - 2 >= lowest && reaches(q - 2))
            q -= 2;
        return q;
    }

    // The outline's offset from the centre row in column u, from the centre column in row v;
    // -1 where the column (row) carries no outline pixel of its own.
    std::int64_t ColumnOffset(std::int64_t u) const
    {
        const std::int64_t m = u < 0 ? -u : u;
        return m <= a && FlatColumn(m) ? HalfChord(m, a, b) : -1;
    }
    std::int64_t RowOffset(std::int64_t v) const
    {
        const std::int64_t m = v < 0 ? -v : v;
        return m <= b && SteepRow(m) ? HalfChord(m, b, a) : -1;
    }
};

// The ellipse's pixels in one clipped area: per column the outline's distance from the
// centre row (flat columns), per row its distance from the centre column (steep rows).
class Outline {
public:
    Outline(const Ellipse& e, const RECT& area) : m_e(e), m_area(area)
    {
        m_columns.resize(static_cast<std::size_t>(area.right - area.left));
        for (LONG x = area.left; x < area.right; ++x) {
            const std::int64_t u = 2 * std::int64_t{x} - e.x0;
            m_columns[static_cast<std::size_t>(x - area.left)] = e.ColumnOffset(u);
        }
        m_rows.resize(static_cast<std::size_t>(area.bottom - area.top));
        for (LONG y = area.top; y < area.bottom; ++y) {
            const std::int64_t v = 2 * std::int64_t{y} - e.y0;
            m_rows[static_cast<std::size_t>(y - area.top)] = e.RowOffset(v);
        }
    }

    // Inside or on the outline: within its flat column's span or its steep row's.
    bool Inside(LONG x, LONG y) const
    {
        const std::int64_t u = Abs(2 * std::int64_t{x} - m_e.x0);
        const std::int64_t v = Abs(2 * std::int64_t{y} - m_e.y0);
        const std::int64_t column = m_columns[static_cast<std::size_t>(x - m_area.left)];
        const std::int64_t row = m_rows[static_cast<std::size_t>(y - m_area.top)];
        return (column >= 0 && v <= column) || (row >= 0 && u <= row);
    }

    bool OnOutline(LONG x, LONG y) const
    {
        const std::int64_t u = Abs(2 * std::int64_t{x} - m_e.x0);
        const std::int64_t v = Abs(2 * std::int64_t{y} - m_e.y0);
        return v == m_columns[static_cast<std::size_t>(x - m_area.left)] ||
               u == m_rows[static_cast<std::size_t>(y - m_area.top)];
    }

private:
    static std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }

    Ellipse m_e;
    RECT m_area;
    std::vector<std::int64_t> m_columns;
    std::vector<std::int64_t> m_rows;
};

// Where the wedge meets the outline. Directions are seen from the centre pixel C; a point's ray
// runs from C through it, and an outline pixel counts by the middle of its lower edge.
class Radials {
public:
    Radials(const Ellipse& e, POINT centre) : m_e(e), m_centre(centre) {}

    Dir Ray(POINT p) const
    {
        const Dir d{std::int64_t{p.x} - m_centre.x, std::int64_t{m_centre.y} - p.y};
        return d.x == 0 && d.y == 0 ? Dir{1, 0} : d;
    }
    Dir Judged(std::int64_t x, std::int64_t y) const
    {
        return {2 * (x - m_centre.x), 2 * (std::int64_t{m_centre.y} - y) - 1};
    }
    Dir Towards(POINT p) const { return {std::int64_t{p.x} - m_centre.x, std::int64_t{m_centre.y} - p.y}; }

    // The outline pixels around where `ray` leaves the ellipse: they include the first (or last)
    // one the wedge holds, if the wedge holds any.
    std::vector<POINT> Near(Dir ray) const
    {
        // Solve |K + t D| = 1 in the ellipse's unit circle, K the centre pixel's offset.
        const double a = static_cast<double>(m_e.a);
        const double b = static_cast<double>(m_e.b);
        const double kx = static_cast<double>(2 * std::int64_t{m_centre.x} - m_e.x0) / a;
        const double ky = static_cast<double>(2 * std::int64_t{m_centre.y} - m_e.y0) / b;
        const double dx = static_cast<double>(ray.x) / a;
        const double dy = -static_cast<double>(ray.y) / b;
        const double qa = dx * dx + dy * dy;
        const double qb = kx * dx + ky * dy;
        const double qc = kx * kx + ky * ky - 1;
        const double t = (-qb + std::sqrt(std::max(0.0, qb * qb - qa * qc))) / qa;
        const auto px = static_cast<std::int64_t>(std::floor((static_cast<double>(m_e.x0) + (kx + t * dx) * a) / 2 + 0.5));
        const auto py = static_cast<std::int64_t>(std::floor((static_cast<double>(m_e.y0) + (ky + t * dy) * b) / 2 + 0.5));

        std::vector<POINT> near;
        const auto add = [&](std::int64_t x, std::int64_t y) { near.push_back({static_cast<LONG>(x), static_cast<LONG>(y)}); };
        for (std::int64_t x = px - 2; x <= px + 2; ++x) {
            const std::int64_t s = m_e.ColumnOffset(2 * x - m_e.x0);
            if (s >= 0) {
                add(x, (m_e.y0 - s) / 2);
                add(x, (m_e.y0 + s) / 2);
            }
        }
        for (std::int64_t y = py - 2; y <= py + 2; ++y) {
            const std::int64_t q = m_e.RowOffset(2 * y - m_e.y0);
            if (q >= 0) {
                add((m_e.x0 - q) / 2, y);
                add((m_e.x0 + q) / 2, y);
            }
        }
        return near;
    }

private:
    Ellipse m_e;
    POINT m_centre;
};

std::int64_t FloorHalf(std::int64_t v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

}  // namespace

void DrawPie(const Canvas& canvas, const RECT& box, POINT first, POINT second,
             std::optional<std::uint32_t> pen, std::optional<std::uint32_t> brush)
{
    assert(!IsEmpty(box));
    const RECT area = Intersection(box, canvas.clip);
    if (IsEmpty(area) || (!pen && !brush))
        return;
    const Ellipse e{std::int64_t{box.left} + box.right - 1, std::int64_t{box.top} + box.bottom - 1,
                    std::int64_t{box.right} - box.left - 1, std::int64_t{box.bottom} - box.top - 1};

    // A box one pixel wide or high is all outline.
    if (e.a == 0 || e.b == 0) {
        FillRect(canvas, area, pen ? *pen : *brush);
        return;
    }

    const POINT centre{static_cast<LONG>(FloorHalf(std::int64_t{box.left} + box.right)),
                       static_cast<LONG>(FloorHalf(std::int64_t{box.top} + box.bottom))};
    const Radials radials(e, centre);
    const Dir from = radials.Ray(first);
    const Dir to = radials.Ray(second);
    const bool full = SameDirection(from, to);
    const Wedge rays(from, to, full);

    // The arc's end pixels: the outline pixels of the wedge nearest each ray.
    std::optional<POINT> start, end;
    for (const POINT p : radials.Near(from)) {
        const Dir j = radials.Judged(p.x, p.y);
        if (rays.Contains(j) && (!start || Before(from, j, radials.Judged(start->x, start->y))))
            start = p;
    }
    for (const POINT p : radials.Near(to)) {
        const Dir j = radials.Judged(p.x, p.y);
        if (rays.Contains(j) && (!end || Before(from, radials.Judged(end->x, end->y), j)))
            end = p;
    }
    if (!start || !end)
        return;  // the wedge passes between two outline pixels

    // The figure: the centre pixel, the arc's pixels, straight edges back to the centre. Its
    // pixels are those inside the outline seen from the centre between the arc's end pixels.
    const auto toward = [&](POINT p, Dir ray) {
        const Dir d = radials.Towards(p);
        return d.x == 0 && d.y == 0 ? ray : d;
    };
    const Wedge figure(toward(*start, from), toward(*end, to), full);
    const Outline outline(e, area);
    const std::uint32_t edge = pen ? *pen : *brush;  // without a pen the brush covers the edges too
    for (LONG y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = canvas.surface.Row(y);
        for (LONG x = area.left; x < area.right; ++x) {
            if (!outline.Inside(x, y) || !figure.Contains(radials.Towards({x, y})))
                continue;
            if (outline.OnOutline(x, y))
                row[x] = edge;
            else if (brush)
                row[x] = *brush;
        }
    }
    const auto radius = [&](POINT p) {
        VisitLine(centre, p, true, area,
                  [&](std::int64_t x, std::int64_t y) { canvas.surface.Row(static_cast<int>(y))[x] = edge; },
                  Halves::TowardTopLeft);
    };
    radius(*start);
    if (!full)
        radius(*end);
}

}  // namespace gdi
