/*
 * Builds an SVG document from the last layout in icon::Layouts(), whose size becomes the
 * document's width, height and viewBox. Each layer of icon::Scene becomes one element through the
 * ToElement overloads, which write the shape's geometry and mark whether its paint is a fill or a
 * stroke. Document then adds the paint and any clip, and appends the element to the body in scene
 * order, so later layers draw over earlier ones. Gradients and clip paths go once each into a
 * shared defs section, which Text places ahead of the body.
 */
#include "resources/ZorboIconSvg.h"

#include "resources/ZorboIconScene.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <utility>

namespace resources {
namespace {

// Six significant digits: 12.3456789 is written "12.3457", and a large value such as 1234567 is
// written "1.23457e+06".
std::string Num(double v)
{
    if (std::abs(v) < 1e-9)
        v = 0;  // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string Point(double x, double y) { return Num(x) + "," + Num(y); }

// Only the low 24 bits are kept, so 0x12ABCDEF is written "#ABCDEF"; eight bytes hold the '#', six
// digits and the terminator.
std::string Colour(std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// A point on the circle about (cx, cy), counter-clockwise on screen from +x.
std::pair<double, double> OnCircle(double cx, double cy, double r, double deg)
{
    // y is subtracted because SVG's y grows downward: at 90 degrees with radius 10 about (50,50),
    // the point is (50,40).
    const double a = deg * std::numbers::pi / 180.0;
    return {cx + r * std::cos(a), cy - r * std::sin(a)};
}

// A shape's element less its paint, which goes into `fill`, or `stroke` for a stroked one.
struct Element {
    std::string text;  // "<tag attribute=... "
    bool stroked = false;
};

Element ToElement(const icon::Rect& s)
{
    // Edges become an origin and a size: left 2 and right 10 give width 8.
    return {"<rect x=\"" + Num(s.left) + "\" y=\"" + Num(s.top) + "\" width=\"" + Num(s.right - s.left) +
            "\" height=\"" + Num(s.bottom - s.top) + "\""};
}

Element ToElement(const icon::Disc& s)
{
    return {"<circle cx=\"" + Num(s.cx) + "\" cy=\"" + Num(s.cy) + "\" r=\"" + Num(s.r) + "\""};
}

Element ToElement(const icon::HalfDisc& s)
{
    const std::string r = Num(s.r);
    // Sweep flag 1 runs clockwise on screen from the left end of the base row to the right end, so
    // the arc passes over the top. Z closes it along the base, leaving the upper half disc.
    return {"<path d=\"M" + Point(s.cx - s.r, s.base) + " A" + r + "," + r + " 0 0 1 " +
            Point(s.cx + s.r, s.base) + " Z\""};
}

Element ToElement(const icon::Wedge& s)
{
    // Below the pivot's row nothing is drawn, so the rays are taken from 0 to 180 degrees.
    const double h = s.base - s.bottom;
    const auto rim = [&](double deg) {  // where the ray from the pivot leaves the disc
        const double a = std::clamp(deg, 0.0, 180.0) * std::numbers::pi / 180.0;
        // t is the positive root where the ray from the pivot (cx, bottom) meets the circle of
        // radius r about (cx, base), with h the gap between the two. With h 2, r 10 and 90
        // degrees, t is -2 + sqrt(100) = 8, which gives (cx, bottom - 8), 10 from the centre.
        const double t = -h * std::sin(a) + std::sqrt(h * h * std::sin(a) * std::sin(a) - h * h + s.r * s.r);
        return Point(s.cx + t * std::cos(a), s.bottom - t * std::sin(a));
    };
    const std::string r = Num(s.r);
    // The path runs from the pivot out to the fromDeg rim point, arcs counter-clockwise on screen
    // (sweep 0, short arc) to the toDeg rim point, and closes back to the pivot.
    return {"<path d=\"M" + Point(s.cx, s.bottom) + " L" + rim(s.fromDeg) + " A" + r + "," + r +
            " 0 0 0 " + rim(s.toDeg) + " Z\""};
}

Element ToElement(const icon::Capsule& s)
{
    // The round caps reach halfWidth beyond each end point, which makes the line a capsule. It is
    // marked stroked, so its paint becomes the stroke.
    return {"<line x1=\"" + Num(s.ax) + "\" y1=\"" + Num(s.ay) + "\" x2=\"" + Num(s.bx) + "\" y2=\"" +
                Num(s.by) + "\" stroke-width=\"" + Num(2 * s.halfWidth) + "\" stroke-linecap=\"round\"",
            true};
}

// A butt end is square to the path, so it is cut along the radius, as the arc's ends are.
Element ToElement(const icon::ArcStroke& s)
{
    // The ends lie at midDeg ± spanDeg/2. With mid 90 and span 60, the arc runs from 60 to 120
    // degrees. The large-arc flag is set only when the span exceeds 180.
    const auto [x0, y0] = OnCircle(s.cx, s.cy, s.r, s.midDeg - s.spanDeg / 2);
    const auto [x1, y1] = OnCircle(s.cx, s.cy, s.r, s.midDeg + s.spanDeg / 2);
    const std::string r = Num(s.r);
    return {"<path d=\"M" + Point(x0, y0) + " A" + r + "," + r + " 0 " + (s.spanDeg > 180 ? "1" : "0") +
                " 0 " + Point(x1, y1) + "\" fill=\"none\" stroke-width=\"" + Num(2 * s.halfWidth) + "\"",
            true};
}

Element ToElement(const icon::Shape& shape)
{
    return std::visit([](const auto& s) { return ToElement(s); }, shape);
}

class Document {
public:
    void Add(const icon::Layer& layer)
    {
        // The paint attribute follows the element's kind: stroke for a line or an arc, fill for
        // every other shape.
        const Element element = ToElement(layer.shape);
        body_ += "  " + element.text + (element.stroked ? " stroke=\"" : " fill=\"") + Paint(layer.paint) + "\"";
        if (layer.clip) {
            const Element clip = ToElement(*layer.clip);
            assert(!clip.stroked && "a clip path takes a shape's fill, never its stroke");
            // Define keys a clip by its full text, so layers clipped by the same shape share one
            // clipPath.
            body_ += " clip-path=\"url(#" + Define("clip", "<clipPath id=\"%\">" + clip.text + "/></clipPath>") + ")\"";
        }
        body_ += "/>\n";
    }

    std::string Text(int size) const
    {
        const std::string n = std::to_string(size);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n + "\" height=\"" + n +
               "\" viewBox=\"0 0 " + n + " " + n + "\">\n"
               "  <title>Zorbo</title>\n"
               "  <defs>\n" + defs_ + "  </defs>\n" + body_ + "</svg>\n";
    }

private:
    std::string Paint(const icon::Paint& paint)
    {
        // A flat colour needs no definition and is written inline as hex.
        if (const auto* flat = std::get_if<std::uint32_t>(&paint))
            return Colour(*flat);
        const icon::Metal& m = std::get<icon::Metal>(paint);
        std::string stops;
        for (const double at : {0.0, icon::Metal::kBrightest, 1.0}) {
            // Each stop samples the metal paint at its matching x between left and right, at y 0.
            // The gradient is therefore horizontal and placed in user space.
            const std::uint32_t colour = icon::ColourAt(paint, m.left + at * (m.right - m.left), 0);
            stops += "<stop offset=\"" + Num(at) + "\" stop-color=\"" + Colour(colour) + "\"/>";
        }
        return "url(#" +
               Define("metal", "<linearGradient id=\"%\" gradientUnits=\"userSpaceOnUse\" x1=\"" + Num(m.left) +
                                   "\" y1=\"0\" x2=\"" + Num(m.right) + "\" y2=\"0\">" + stops + "</linearGradient>") +
               ")";
    }

    // Writes a definition once, `%` standing for its id, and gives the id.
    std::string Define(const std::string& kind, const std::string& pattern)
    {
        // The candidate id uses the kind's current count, so the first metal is "metal0" and the
        // next distinct one "metal1". A repeated pattern returns its existing id and leaves the
        // count unchanged, because added is false.
        auto [it, added] = ids_.emplace(pattern, kind + std::to_string(counts_[kind]));
        counts_[kind] += added;
        if (added) {
            std::string text = pattern;
            // Only the first '%' is replaced with the id.
            text.replace(text.find('%'), 1, it->second);
            defs_ += "    " + text + "\n";
        }
        return it->second;
    }

    std::map<std::string, std::string> ids_;  // by definition
    std::map<std::string, int> counts_;       // by kind
    std::string defs_;
    std::string body_;
};

}  // namespace

std::string ZorboIconSvg()
{
    const icon::Layout& layout = icon::Layouts().back();
    Document document;
    for (const icon::Layer& layer : icon::Scene(layout))
        document.Add(layer);
    return document.Text(layout.size);
}

}  // namespace resources
