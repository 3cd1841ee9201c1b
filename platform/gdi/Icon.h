#pragma once
// A small picture drawn with DrawIcon: pixels 0xAARRGGBB with straight (not premultiplied)
// alpha, row by row. Alpha 0 leaves the surface as it was, 255 covers it.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // width * height

    std::uint32_t At(int x, int y) const
    {
        assert(x >= 0 && x < width && y >= 0 && y < height);
        return argb[static_cast<std::size_t>(y) * width + x];
    }
};

}  // namespace gdi
