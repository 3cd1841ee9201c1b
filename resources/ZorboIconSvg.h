#pragma once
// Icon 128 as a scalable SVG document for the desktop's icon theme: the largest hand-placed
// layout's shapes, each written as the SVG element that draws exactly it.

#include <string>

namespace resources {

std::string ZorboIconSvg();

}  // namespace resources
