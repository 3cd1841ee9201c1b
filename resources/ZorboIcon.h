#pragma once
// The program's icon (IDR_MAINFRAME): a tachometer revving into its red zone over a finned
// engine cylinder that shakes. The program carries classic 256-colour icon images: a palette,
// one palette index a pixel and a 1-bit transparency mask, all generated in code so that it
// needs no files. The desktop gets full-colour images and an SVG drawn from the same shapes
// (ZorboIconScene.h, ZorboIconSvg.h).

#include "afx/Resources.h"
#include "gdi/Icon.h"

#include <array>
#include <cstdint>
#include <vector>

namespace resources {

struct PalettedImage {
    int width = 0;
    int height = 0;
    std::array<std::uint32_t, 256> palette{};  // 0x00RRGGBB
    std::vector<std::uint8_t> indices;         // width * height, row by row
    // width * height; a transparent pixel's index is 0 (black), so the classic AND/XOR
    // pair leaves the screen untouched there.
    std::vector<bool> transparent;
};

// 16 × 16, 20 × 20, 32 × 32 and 48 × 48, in that order. Drawing them takes tens of
// milliseconds, so the build does it once (write-icon-data) and the program carries the result.
std::vector<PalettedImage> RenderZorboIconImages();

// The icon at size × size pixels in full colour for the desktop's icon theme: straight alpha
// that is each pixel's coverage, so its edges are smooth on any backdrop. Drawn from the
// hand-placed layout nearest in size, scaled.
gdi::Icon RenderZorboIconArgb(int size);

// The images as the build drew them: the same as RenderZorboIconImages(), ready at once.
const std::vector<PalettedImage>& ZorboIconImages();
// RenderZorboIconArgb at each size of the desktop's icon theme (resources/CMakeLists.txt), smallest
// first, as the build drew them: the icon a window offers the desktop, its pixels in the
// program's constant data.
std::vector<afx::DesktopIconImage> ZorboDesktopIconImages();

// Opaque pixels get alpha 255 and their palette colour; transparent ones are 0x00000000.
gdi::Icon ToIcon(const PalettedImage& image);

}  // namespace resources
