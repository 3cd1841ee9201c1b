#pragma once
// Rasterises the wedge of an ellipse (the Pie primitive).

#include "gdi/Raster.h"

#include <cstdint>
#include <optional>

namespace gdi {

// Draws the wedge of the ellipse inscribed in `box` (normalised, non-empty, within
// ±kCoordLimit) that runs counter-clockwise on screen from the ray through `first` to the
// ray through `second`. A missing pen draws no outline, a missing brush no fill.
//
// Pixel rules (those of the classic platform, read off its drawings of the tachometer):
// - outline: the ellipse through the centres of the box's outermost pixels. Where it is
//   flatter than 45 degrees each column has one outline pixel above and one below the centre,
//   the curve rounded to the nearest row; where steeper, each row has one left and one right,
//   rounded to the nearest column (halves toward the centre). Inside: between them.
// - the centre pixel C is ((left + right) / 2, (top + bottom) / 2): for an even size, the
//   pixel right of and below the true centre. Directions are seen from C.
// - a point's ray runs from C through the point (a point on C gives the ray pointing right).
//   The arc holds the outline pixels whose lower edge's middle, (x, y + 1/2), lies from the
//   first ray counter-clockwise to the second, both included; rays of the same direction give
//   the whole outline. The arc's first and last pixels are its ends.
// - radii: lines (VisitLine, halves toward the top left) from C to each end of the arc; one
//   radius, to the first end, for a whole ellipse.
// - the figure: the pixels inside the outline whose centres lie, seen from C, from the first
//   end counter-clockwise to the last. Neighbouring wedges that share a ray thus leave the
//   pixels between their radii to neither, as the platform does.
// The brush fills the figure; the pen then draws its outline pixels and the radii. Without a
// pen the brush covers those too. A box one pixel wide or high is all outline. A wedge that
// passes between two outline pixels draws nothing.
void DrawPie(const Canvas& canvas, const RECT& box, POINT first, POINT second,
             std::optional<std::uint32_t> pen, std::optional<std::uint32_t> brush);

}  // namespace gdi
