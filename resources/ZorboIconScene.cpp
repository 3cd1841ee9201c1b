/*
 * Describes icon 128 as an ordered list of layers, each a shape, an optional clip and a paint,
 * built for one size from a hand-placed Layout, and answers point queries on that list. Scene adds
 * layers back to front, so the order of its add calls decides what covers what. SceneColourAt
 * walks the list from the end and returns the paint of the first layer whose shape and clip both
 * hold. InsideShape has one overload per shape, chosen by std::visit, and a Metal paint varies
 * with x only.
 */
#include "resources/ZorboIconScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace resources::icon {
namespace {

// Every flat colour here is an entry of FixedPalette in ZorboIcon.cpp: channels that are multiples
// of 51 lie in its colour cube, and 0xEE, 0x88 and 0x55 are among its extra greys, e.g. 0xEE = 238
// = 4 * 51 + (6 * 51 + 4) / 9.
constexpr std::uint32_t kOutline = 0x000000;
constexpr std::uint32_t kGreen = 0x33CC33;
constexpr std::uint32_t kRedLit = 0xFF3333;
constexpr std::uint32_t kRedDim = 0x990000;
constexpr std::uint32_t kNeedle = 0xFFFFFF;
constexpr std::uint32_t kMetalLight = 0xEEEEEE;
constexpr std::uint32_t kMetalDark = 0x888888;
constexpr std::uint32_t kCore = 0x555555;
constexpr std::uint32_t kShake = 0xFF9900;

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Blends each channel linearly, t = 0 giving a and t = 1 giving b, rounded with lround; halfway
// between 0xEE and 0x88 is (238 + 136) / 2 = 187, 0xBB.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t)
{
    const auto mix = [&](int shift) {
        const double v = Channel(a, shift) * (1 - t) + Channel(b, shift) * t;
        return static_cast<std::uint32_t>(std::lround(v));
    };
    return mix(16) << 16 | mix(8) << 8 | mix(0);
}

// Screen y grows downward, so cy - y makes the angle counter-clockwise on screen: a point straight
// above the centre gives 90, one to its left 180, one below-right a negative angle.
double AngleDeg(double cx, double cy, double x, double y)
{
    return std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
}

// Half-open like pixels, so two rects that share an edge never both hold on it.
bool InsideShape(const Rect& s, double x, double y)
{
    return x >= s.left && x < s.right && y >= s.top && y < s.bottom;
}

bool InsideShape(const Disc& s, double x, double y) { return std::hypot(x - s.cx, y - s.cy) <= s.r; }

// y <= base keeps the upper half, since smaller y is higher on screen; points on the flat edge
// itself count.
bool InsideShape(const HalfDisc& s, double x, double y)
{
    return y <= s.base && std::hypot(x - s.cx, y - s.base) <= s.r;
}

// The radius is measured from (cx, base) but the angle from (cx, bottom), so the face is a disc
// about base, cut flat at bottom, with its rays fanning from the pivot.
bool InsideShape(const Wedge& s, double x, double y)
{
    if (y > s.bottom || std::hypot(x - s.cx, y - s.base) > s.r)
        return false;
    const double a = AngleDeg(s.cx, s.bottom, x, y);
    return a >= s.fromDeg && a <= s.toDeg;
}

// Projects the point onto the segment and clamps the fraction to 0..1, so past either end the
// distance is to that end point, which rounds the ends; with a at (0, 0), b at (4, 0) and a point
// at (6, 1), t clamps to 1 and the distance is hypot(2, 1).
bool InsideShape(const Capsule& s, double x, double y)
{
    const double vx = s.bx - s.ax, vy = s.by - s.ay;
    const double along = ((x - s.ax) * vx + (y - s.ay) * vy) / (vx * vx + vy * vy);
    const double t = std::clamp(along, 0.0, 1.0);
    return std::hypot(x - (s.ax + t * vx), y - (s.ay + t * vy)) <= s.halfWidth;
}

// The radial test keeps a band of halfWidth either side of the circle; the angle difference is
// wrapped into -180..180 so an arc centred on 180 accepts points just past it, e.g. an angle of
// -170 gives -350, wrapped to 10.
bool InsideShape(const ArcStroke& s, double x, double y)
{
    if (std::abs(std::hypot(x - s.cx, y - s.cy) - s.r) > s.halfWidth)
        return false;
    double d = AngleDeg(s.cx, s.cy, x, y) - s.midDeg;
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return std::abs(d) <= s.spanDeg / 2;
}

bool InsideShape(const Shape& shape, double x, double y)
{
    return std::visit([x, y](const auto& s) { return InsideShape(s, x, y); }, shape);
}

// Smallest first, in the order Layouts() promises and RenderZorboIconImages renders;
// write-icon-data names each image's arrays by its index here. In the 16-pixel layout the fins end
// at 9 + 3 * 2 + 1 = 16, the bottom row.
const std::vector<Layout> kLayouts = {
    {.size = 16, .samples = 1, .cx = 8, .base = 9, .radius = 8, .bezel = 1,
     .needleDeg = 45, .redZoneDeg = 75, .needleHalfWidth = 0.4, .hubRadius = 1.2,
     .ticks = 0, .tickHalfWidth = 0,
     .finLeft = 3, .finRight = 13, .coreLeft = 5, .coreRight = 11,
     .finTop = 9, .finPitch = 2, .finHeight = 1, .fins = 4, .finOutline = 0,
     .shakes = 1, .shakeApex = 15.5, .shakeStep = 0, .shakeRadius = 2.5, .shakeHalfWidth = 0.6,
     .shakeCy = 12.5, .shakeSpanDeg = 120},
    {.size = 20, .samples = 1, .cx = 10, .base = 11, .radius = 10, .bezel = 1,
     .needleDeg = 45, .redZoneDeg = 72, .needleHalfWidth = 0.45, .hubRadius = 1.5,
     .ticks = 0, .tickHalfWidth = 0,
     .finLeft = 4, .finRight = 16, .coreLeft = 6, .coreRight = 14,
     .finTop = 11, .finPitch = 2, .finHeight = 1, .fins = 5, .finOutline = 0,
     .shakes = 1, .shakeApex = 19.5, .shakeStep = 0, .shakeRadius = 3, .shakeHalfWidth = 0.6,
     .shakeCy = 15.5, .shakeSpanDeg = 120},
    {.size = 32, .samples = 8, .cx = 16, .base = 18, .radius = 16, .bezel = 2,
     .needleDeg = 45, .redZoneDeg = 70, .needleHalfWidth = 0.9, .hubRadius = 2.6,
     .ticks = 5, .tickHalfWidth = 0.6,
     .finLeft = 5, .finRight = 27, .coreLeft = 9, .coreRight = 23,
     .finTop = 18, .finPitch = 3, .finHeight = 2, .fins = 5, .finOutline = 1,
     .shakes = 2, .shakeApex = 28.5, .shakeStep = 3, .shakeRadius = 7, .shakeHalfWidth = 0.6,
     .shakeCy = 24.5, .shakeSpanDeg = 70},
    {.size = 48, .samples = 8, .cx = 24, .base = 27, .radius = 24, .bezel = 2,
     .needleDeg = 45, .redZoneDeg = 70, .needleHalfWidth = 1.3, .hubRadius = 4,
     .ticks = 9, .tickHalfWidth = 0.8,
     .finLeft = 8, .finRight = 40, .coreLeft = 13, .coreRight = 35,
     .finTop = 27, .finPitch = 4, .finHeight = 3, .fins = 5, .finOutline = 1,
     .shakes = 2, .shakeApex = 43, .shakeStep = 4, .shakeRadius = 10, .shakeHalfWidth = 0.8,
     .shakeCy = 37.5, .shakeSpanDeg = 75},
};

// Sizes only the desktop asks for, placed on their own grids too: scaled from a neighbour,
// one-pixel fins and outlines would fall between pixels and blur.
const std::vector<Layout> kDesktopLayouts = {
    {.size = 24, .samples = 8, .cx = 12, .base = 13, .radius = 12, .bezel = 1,
     .needleDeg = 45, .redZoneDeg = 72, .needleHalfWidth = 0.6, .hubRadius = 1.8,
     .ticks = 5, .tickHalfWidth = 0.5,
     .finLeft = 5, .finRight = 19, .coreLeft = 7, .coreRight = 17,
     .finTop = 13, .finPitch = 2, .finHeight = 1, .fins = 6, .finOutline = 0,
     .shakes = 1, .shakeApex = 23.5, .shakeStep = 0, .shakeRadius = 3.5, .shakeHalfWidth = 0.6,
     .shakeCy = 18.5, .shakeSpanDeg = 120},
};

}  // namespace

// Both vectors are namespace-scope objects living for the whole program, so callers such as
// NearestLayout may keep pointers into them.
const std::vector<Layout>& Layouts() { return kLayouts; }

const std::vector<Layout>& DesktopLayouts() { return kDesktopLayouts; }

std::vector<Layer> Scene(const Layout& l)
{
    std::vector<Layer> layers;
    const auto add = [&layers](Shape shape, Paint paint, std::optional<Shape> clip = std::nullopt) {
        layers.push_back({shape, clip, paint});
    };

    const double finBottom = l.finTop + (l.fins - 1) * l.finPitch + l.finHeight;
    // The black core spans the whole fin stack, which is what makes the gaps between fins black
    // within the core's width.
    add(Rect{l.coreLeft, l.finTop, l.coreRight, finBottom}, kOutline);
    // The gradient spans the core's full width, not the inset rect, so its shading matches a core
    // without the outline.
    if (l.finOutline > 0)
        add(Rect{l.coreLeft + 1, l.finTop, l.coreRight - 1, finBottom},
            Metal{l.coreLeft, l.coreRight, kCore, kOutline});
    for (int i = 0; i < l.fins; ++i) {
        const double top = l.finTop + i * l.finPitch;
        // Black fin ends keep light fins apart from a light desktop; the gaps between fins
        // are black already.
        const double o = l.finOutline;
        if (o > 0)
            add(Rect{l.finLeft, top, l.finRight, top + l.finHeight}, kOutline);
        add(Rect{l.finLeft + o, top, l.finRight - o, top + l.finHeight},
            Metal{l.finLeft, l.finRight, kMetalLight, kMetalDark});
    }

    for (int i = 0; i < l.shakes; ++i) {
        const double apex = l.shakeApex + i * l.shakeStep;
        // Moves each arc's centre so its outermost point lands on apex: at 16 pixels, offset =
        // 15.5 - 8 - 2.5 = 5, centres at 13 and 3, the right arc reaching 13 + 2.5 = 15.5.
        const double offset = apex - l.cx - l.shakeRadius;
        for (const double side : {1.0, -1.0}) {
            add(ArcStroke{l.cx + side * offset, l.shakeCy, l.shakeRadius, l.shakeHalfWidth,
                          side > 0 ? 0.0 : 180.0, l.shakeSpanDeg},
                kShake);
        }
    }

    // A whole number of rows under the face, so its flat edge is sharp.
    const double face = l.radius - l.bezel;
    // At 16 pixels, base 9 and bezel 1 give faceBase 8 and face 7, so row 8 stays black under the
    // face.
    const double faceBase = l.base - std::ceil(l.bezel);
    add(HalfDisc{l.cx, l.base, l.radius}, kOutline);
    // Wedges sharing a ray both hold on it; the later one is in front, so dim red wins at
    // needleDeg and lit red wins at redZoneDeg.
    add(Wedge{l.cx, l.base, face, faceBase, l.redZoneDeg, 180}, kGreen);
    add(Wedge{l.cx, l.base, face, faceBase, l.needleDeg, l.redZoneDeg}, kRedLit);
    add(Wedge{l.cx, l.base, face, faceBase, -1, l.needleDeg}, kRedDim);

    for (int i = 0; i < l.ticks; ++i) {
        // Spreads the ticks evenly from 0 to 180 degrees inclusive: five ticks land at 0, 45, 90,
        // 135 and 180.
        const double a = std::numbers::pi * i / (l.ticks - 1);
        const double c = std::cos(a), s = std::sin(a);
        // At 48 pixels face is 22, so a tick runs from 22 - 3.96 = 18.04 out to 22 from the pivot;
        // the clip trims whatever of it lies outside the face's circle about base.
        const double inner = face - std::max(1.5, face * 0.18);
        // Kept inside the bezel, whose round edge a tick's round end would dent.
        add(Capsule{l.cx + c * inner, faceBase - s * inner, l.cx + c * face, faceBase - s * face,
                    l.tickHalfWidth},
            kOutline, HalfDisc{l.cx, l.base, face});
    }

    const double na = l.needleDeg * std::numbers::pi / 180.0;
    // At 48 pixels the tip stops at 22 - 2.64 = 19.36 from the pivot; the minus on sin points it
    // up the screen.
    const double tip = face - std::max(1.0, face * 0.12);
    add(Capsule{l.cx, faceBase, l.cx + std::cos(na) * tip, faceBase - std::sin(na) * tip,
                l.needleHalfWidth},
        kNeedle);
    // The pivot sits on the bezel and stops at the gauge's bottom edge.
    const auto hub = [&](double r) {
        // The clip reaches one unit past the disc on the left, right and top, so it cuts the disc
        // only at base; at 48 pixels a hub of 4 about 25 would reach 29 and stops at 27.
        return Rect{l.cx - r - 1, faceBase - r - 1, l.cx + r + 1, l.base};
    };
    // Only hubs above 2.5 (here 2.6 and 4) get a black ring, with the white disc one unit smaller
    // inside it; smaller hubs are all white.
    const double white = l.hubRadius > 2.5 ? l.hubRadius - 1 : l.hubRadius;
    if (l.hubRadius > 2.5)
        add(Disc{l.cx, faceBase, l.hubRadius}, kOutline, hub(l.hubRadius));
    add(Disc{l.cx, faceBase, white}, kNeedle, hub(white));
    return layers;
}

bool Inside(const Layer& layer, double x, double y)
{
    return InsideShape(layer.shape, x, y) && (!layer.clip || InsideShape(*layer.clip, x, y));
}

// y is unused: the gradient depends on x alone. At t = 0.35 the colour is light, at t = 1 fully
// dark, at t = 0 about 0.54 of the way to dark.
std::uint32_t ColourAt(const Paint& paint, double x, double)
{
    if (const auto* flat = std::get_if<std::uint32_t>(&paint))
        return *flat;
    const Metal& m = std::get<Metal>(paint);
    const double t = (x - m.left) / (m.right - m.left);
    return Mix(m.light, m.dark,
               std::clamp(std::abs(t - Metal::kBrightest) / Metal::kFalloff, 0.0, 1.0));
}

// From the back of the list, so the last-added covering layer wins; no value means no layer holds,
// which the renderers treat as uncovered.
std::optional<std::uint32_t> SceneColourAt(const std::vector<Layer>& scene, double x, double y)
{
    for (auto it = scene.rbegin(); it != scene.rend(); ++it)
        if (Inside(*it, x, y))
            return ColourAt(it->paint, x, y);
    return std::nullopt;
}

}  // namespace resources::icon
