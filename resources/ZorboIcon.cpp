#include "resources/ZorboIcon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <utility>

namespace resources {
namespace {

// The 6 × 6 × 6 colour cube first (so index 0 is black), then eight greys in each of the
// five gaps between the cube's own six greys.
std::array<std::uint32_t, 256> FixedPalette()
{
    std::array<std::uint32_t, 256> palette{};
    std::size_t n = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[n++] = static_cast<std::uint32_t>((r * 51) << 16 | (g * 51) << 8 | b * 51);
    for (int gap = 0; gap < 5; ++gap) {
        for (int j = 1; j <= 8; ++j) {
            const int v = gap * 51 + (j * 51 + 4) / 9;
            palette[n++] = static_cast<std::uint32_t>(v << 16 | v << 8 | v);
        }
    }
    return palette;
}

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

std::uint8_t Nearest(const std::array<std::uint32_t, 256>& palette, std::uint32_t colour)
{
    // Weights roughly follow how strongly the eye sees each primary.
    std::uint8_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = Channel(colour, 16) - Channel(palette[i], 16);
        const long dg = Channel(colour, 8) - Channel(palette[i], 8);
        const long db = Channel(colour, 0) - Channel(palette[i], 0);
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

// Every flat colour below is a palette entry, so flat areas survive quantising exactly.
constexpr std::uint32_t kOutline = 0x000000;
constexpr std::uint32_t kGreen = 0x33CC33;
constexpr std::uint32_t kRedLit = 0xFF3333;
constexpr std::uint32_t kRedDim = 0x990000;
constexpr std::uint32_t kNeedle = 0xFFFFFF;
constexpr std::uint32_t kMetalLight = 0xEEEEEE;
constexpr std::uint32_t kMetalDark = 0x888888;
constexpr std::uint32_t kCore = 0x555555;
constexpr std::uint32_t kShake = 0xFF9900;

// Pixel (x, y) covers [x, x + 1) × [y, y + 1). Lengths are in pixels of one size, so each
// size is placed on its own grid rather than scaled from another.
struct Layout {
    int size;
    int samples;  // a pixel's colour is the mean of samples × samples points; 1 keeps edges hard
    // The gauge: a half disc standing on its flat edge.
    double cx;          // middle of the flat edge
    double base;        // bottom of the flat edge
    double radius;      // outside of the bezel
    double bezel;
    double needleDeg;   // 180 is idle (left), 0 the end of the scale (right)
    double redZoneDeg;  // the red zone runs from here down to 0
    double needleHalfWidth;
    double hubRadius;
    int ticks;          // along the rim; 0 for none
    double tickHalfWidth;
    // The air-cooled cylinder under it: fins across a narrower core.
    double finLeft, finRight, coreLeft, coreRight;
    double finTop, finPitch, finHeight;
    int fins;
    double finOutline;  // 0 leaves the fins bare, which reads better when they are one pixel
    // ")" marks right of the cylinder, mirrored left: the engine shaking.
    int shakes;
    double shakeApex;   // outermost point of the innermost mark
    double shakeStep;   // between marks
    double shakeRadius, shakeHalfWidth, shakeCy, shakeSpanDeg;
};

constexpr Layout kLayouts[] = {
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

using Shape = std::function<bool(double, double)>;
using Paint = std::function<std::uint32_t(double, double)>;

struct Layer {
    Shape inside;
    Paint paint;
};

Paint Flat(std::uint32_t colour)
{
    return [colour](double, double) { return colour; };
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t)
{
    const auto mix = [&](int shift) {
        const double v = Channel(a, shift) * (1 - t) + Channel(b, shift) * t;
        return static_cast<std::uint32_t>(std::lround(v));
    };
    return mix(16) << 16 | mix(8) << 8 | mix(0);
}

// Lit from the upper left, as a round cylinder: brightest a third of the way across.
Paint Metal(double left, double right, std::uint32_t light, std::uint32_t dark)
{
    return [=](double x, double) {
        const double t = (x - left) / (right - left);
        return Mix(light, dark, std::clamp(std::abs(t - 0.35) / 0.65, 0.0, 1.0));
    };
}

double AngleDeg(double cx, double cy, double x, double y)
{
    return std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
}

Shape HalfDisc(double cx, double base, double r)
{
    return [=](double x, double y) { return y <= base && std::hypot(x - cx, y - base) <= r; };
}

// The part of the half disc (centre `cx`, `base`) above `bottom` that lies between two
// rays from (cx, bottom), the needle's pivot.
Shape Wedge(double cx, double base, double r, double bottom, double fromDeg, double toDeg)
{
    return [=](double x, double y) {
        if (y > bottom || std::hypot(x - cx, y - base) > r)
            return false;
        const double a = AngleDeg(cx, bottom, x, y);
        return a >= fromDeg && a <= toDeg;
    };
}

Shape Rect(double left, double top, double right, double bottom)
{
    return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

Shape Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}

// A thick segment with round ends.
Shape Capsule(double ax, double ay, double bx, double by, double halfWidth)
{
    return [=](double x, double y) {
        const double vx = bx - ax, vy = by - ay;
        const double along = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
        const double t = std::clamp(along, 0.0, 1.0);
        return std::hypot(x - (ax + t * vx), y - (ay + t * vy)) <= halfWidth;
    };
}

// A stroke along a circle, centred on `midDeg` and `spanDeg` wide.
Shape ArcStroke(double cx, double cy, double r, double halfWidth, double midDeg, double spanDeg)
{
    return [=](double x, double y) {
        if (std::abs(std::hypot(x - cx, y - cy) - r) > halfWidth)
            return false;
        double d = AngleDeg(cx, cy, x, y) - midDeg;
        if (d > 180)
            d -= 360;
        if (d < -180)
            d += 360;
        return std::abs(d) <= spanDeg / 2;
    };
}

// Back to front.
std::vector<Layer> Scene(const Layout& l)
{
    std::vector<Layer> layers;
    const auto add = [&layers](Shape shape, Paint paint) {
        layers.push_back({std::move(shape), std::move(paint)});
    };

    const double finBottom = l.finTop + (l.fins - 1) * l.finPitch + l.finHeight;
    add(Rect(l.coreLeft, l.finTop, l.coreRight, finBottom), Flat(kOutline));
    if (l.finOutline > 0)
        add(Rect(l.coreLeft + 1, l.finTop, l.coreRight - 1, finBottom),
            Metal(l.coreLeft, l.coreRight, kCore, kOutline));
    for (int i = 0; i < l.fins; ++i) {
        const double top = l.finTop + i * l.finPitch;
        // Black fin ends keep light fins apart from a light desktop; the gaps between fins
        // are black already.
        const double o = l.finOutline;
        if (o > 0)
            add(Rect(l.finLeft, top, l.finRight, top + l.finHeight), Flat(kOutline));
        add(Rect(l.finLeft + o, top, l.finRight - o, top + l.finHeight),
            Metal(l.finLeft, l.finRight, kMetalLight, kMetalDark));
    }

    for (int i = 0; i < l.shakes; ++i) {
        const double apex = l.shakeApex + i * l.shakeStep;
        const double offset = apex - l.cx - l.shakeRadius;
        for (const double side : {1.0, -1.0}) {
            add(ArcStroke(l.cx + side * offset, l.shakeCy, l.shakeRadius, l.shakeHalfWidth,
                          side > 0 ? 0 : 180, l.shakeSpanDeg),
                Flat(kShake));
        }
    }

    // A whole number of rows under the face, so its flat edge is sharp.
    const double face = l.radius - l.bezel;
    const double faceBase = l.base - std::ceil(l.bezel);
    add(HalfDisc(l.cx, l.base, l.radius), Flat(kOutline));
    add(Wedge(l.cx, l.base, face, faceBase, l.redZoneDeg, 180), Flat(kGreen));
    add(Wedge(l.cx, l.base, face, faceBase, l.needleDeg, l.redZoneDeg), Flat(kRedLit));
    add(Wedge(l.cx, l.base, face, faceBase, -1, l.needleDeg), Flat(kRedDim));

    for (int i = 0; i < l.ticks; ++i) {
        const double a = std::numbers::pi * i / (l.ticks - 1);
        const double c = std::cos(a), s = std::sin(a);
        const double inner = face - std::max(1.5, face * 0.18);
        // Kept inside the bezel, whose round edge a tick's round end would dent.
        const Shape tick = Capsule(l.cx + c * inner, faceBase - s * inner, l.cx + c * face,
                                   faceBase - s * face, l.tickHalfWidth);
        const Shape rim = HalfDisc(l.cx, l.base, face);
        add([tick, rim](double x, double y) { return tick(x, y) && rim(x, y); }, Flat(kOutline));
    }

    const double na = l.needleDeg * std::numbers::pi / 180.0;
    const double tip = face - std::max(1.0, face * 0.12);
    add(Capsule(l.cx, faceBase, l.cx + std::cos(na) * tip, faceBase - std::sin(na) * tip,
                l.needleHalfWidth),
        Flat(kNeedle));
    // The pivot sits on the bezel and stops at the gauge's bottom edge.
    const auto hub = [&](double r) {
        return [inside = Disc(l.cx, faceBase, r), base = l.base](double x, double y) {
            return y < base && inside(x, y);
        };
    };
    if (l.hubRadius > 2.5)
        add(hub(l.hubRadius), Flat(kOutline));
    add(hub(l.hubRadius > 2.5 ? l.hubRadius - 1 : l.hubRadius), Flat(kNeedle));
    return layers;
}

PalettedImage Render(const Layout& layout, const std::array<std::uint32_t, 256>& palette)
{
    const int sub = layout.samples;
    const std::vector<Layer> layers = Scene(layout);
    const int n = layout.size;
    const auto pixels = static_cast<std::size_t>(n) * n;
    PalettedImage image{n, n, palette, std::vector<std::uint8_t>(pixels),
                        std::vector<bool>(pixels)};
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int covered = 0;
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < sub; ++sy) {
                for (int sx = 0; sx < sub; ++sx) {
                    const double px = x + (sx + 0.5) / sub;
                    const double py = y + (sy + 0.5) / sub;
                    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                        if (it->inside(px, py)) {
                            const std::uint32_t colour = it->paint(px, py);
                            ++covered;
                            r += Channel(colour, 16);
                            g += Channel(colour, 8);
                            b += Channel(colour, 0);
                            break;
                        }
                    }
                }
            }
            const std::size_t at = static_cast<std::size_t>(y) * n + x;
            // A 1-bit mask: half covered or more is drawn; the colour is that of what covers
            // it, since the outlines already darken the edges.
            if (covered * 2 < sub * sub) {
                image.transparent[at] = true;
                image.indices[at] = 0;
                continue;
            }
            const auto mean = [covered](int sum) {
                return static_cast<std::uint32_t>((sum + covered / 2) / covered);
            };
            image.indices[at] = Nearest(palette, mean(r) << 16 | mean(g) << 8 | mean(b));
        }
    }
    return image;
}

}  // namespace

std::vector<PalettedImage> RenderZorboIconImages()
{
    const auto palette = FixedPalette();
    std::vector<PalettedImage> out;
    for (const Layout& layout : kLayouts)
        out.push_back(Render(layout, palette));
    return out;
}

gdi::Icon ToIcon(const PalettedImage& image)
{
    gdi::Icon icon{image.width, image.height, {}};
    icon.argb.resize(image.indices.size());
    for (std::size_t i = 0; i < image.indices.size(); ++i)
        icon.argb[i] = image.transparent[i] ? 0u : 0xFF000000u | image.palette[image.indices[i]];
    return icon;
}

}  // namespace resources
