#pragma once
// Surfaces as text, one character a pixel, so that a failing drawing test shows what it drew.

#include "gdi/Color.h"
#include "gdi/Surface.h"

#include <map>
#include <string>

namespace gdi::test {

// Colours not in `legend` show as '?'.
inline std::string Picture(const Surface& surface, const std::map<COLORREF, char>& legend)
{
    std::string text;
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            const auto it = legend.find(ColorFromPixel(surface.Pixel(x, y)));
            text += it == legend.end() ? '?' : it->second;
        }
        text += '\n';
    }
    return text;
}

}  // namespace gdi::test
