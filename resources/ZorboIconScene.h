#pragma once
// Icon 128 as plain shapes: the paletted images, the full-colour desktop images and the SVG are
// all drawn from this one description, so they cannot drift apart.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace resources::icon {

// Pixel (x, y) covers [x, x + 1) × [y, y + 1). Lengths are in pixels of one size, so each
// size is placed on its own grid rather than scaled from another.
struct Layout {
    int size;
    // A paletted pixel's colour is the mean of samples × samples points; 1 keeps edges hard.
    // (The desktop's full-colour images take their own, finer sampling.)
    int samples;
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

// The hand-placed layouts of the program's own images, smallest first: 16, 20, 32 and 48 pixels.
const std::vector<Layout>& Layouts();
// Hand-placed layouts for sizes that only the desktop's icon theme uses: 24 pixels.
const std::vector<Layout>& DesktopLayouts();

// Angles are counter-clockwise on screen from the +x axis, in degrees.
struct Rect {  // [left, right) × [top, bottom)
    double left, top, right, bottom;
};
struct Disc {
    double cx, cy, r;
};
struct HalfDisc {  // the upper half of the disc about (cx, base)
    double cx, base, r;
};
// The part of the disc about (cx, base) above `bottom` that lies between the rays at
// fromDeg and toDeg from (cx, bottom), the needle's pivot.
struct Wedge {
    double cx, base, r, bottom, fromDeg, toDeg;
};
struct Capsule {  // a thick segment with round ends
    double ax, ay, bx, by, halfWidth;
};
struct ArcStroke {  // a stroke along a circle with square-cut ends, centred on midDeg
    double cx, cy, r, halfWidth, midDeg, spanDeg;
};
using Shape = std::variant<Rect, Disc, HalfDisc, Wedge, Capsule, ArcStroke>;

// Lit from the upper left, as a round cylinder: `light` a third of the way across, darkening
// towards `dark` on both sides, fully so at the right.
struct Metal {
    double left, right;
    std::uint32_t light, dark;
    // Fractions of left..right: the brightest point, and the distance over which the colour
    // runs linearly from `light` to `dark`.
    static constexpr double kBrightest = 0.35;
    static constexpr double kFalloff = 0.65;
};
using Paint = std::variant<std::uint32_t, Metal>;  // 0x00RRGGBB or a gradient

struct Layer {
    Shape shape;
    std::optional<Shape> clip;  // drawn only where the clip holds too
    Paint paint;
};

// Back to front.
std::vector<Layer> Scene(const Layout& layout);

bool Inside(const Layer& layer, double x, double y);
std::uint32_t ColourAt(const Paint& paint, double x, double y);
// The colour of the front-most layer at (x, y); none where no layer is.
std::optional<std::uint32_t> SceneColourAt(const std::vector<Layer>& scene, double x, double y);

}  // namespace resources::icon
