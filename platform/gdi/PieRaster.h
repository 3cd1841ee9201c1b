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
// Pixel rules, with a pixel's centre half a pixel inside its top-left corner:
// - inside: the pixel's centre lies in the closed ellipse touching the box's outer edges,
//   so a box (0,0,10,10) gives an ellipse within pixels 0..9;
// - arc: an inside pixel with a 4-neighbour that is not inside;
// - in the wedge: the pixel's centre, seen from the ellipse centre, lies at an angle from
//   the first ray to the second, both rays included, y flipped so angles run
//   counter-clockwise on screen. A point names a pixel, and its ray passes through that
//   pixel's centre. Rays of the same direction give the whole ellipse; a point on the
//   centre gives the ray pointing right;
// - radial lines: a line (VisitLine) from the pixel at (or up-left of) the centre to the
//   pixel nearest where the ray leaves the ellipse, keeping only inside pixels; one line for
//   a whole ellipse.
// The brush fills the inside pixels of the wedge; the pen then draws the arc pixels of the
// wedge and the radial lines.
void DrawPie(const Canvas& canvas, const RECT& box, POINT first, POINT second,
             std::optional<std::uint32_t> pen, std::optional<std::uint32_t> brush);

}  // namespace gdi
