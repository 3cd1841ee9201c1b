// Writes the 48-pixel image of icon 128 as a PNG, the icon the desktop shows for Zorbo.

#include "gdi/Png.h"
#include "gdi/Surface.h"
#include "resources/ZorboIcon.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-icon-png FILE.png\n");
        return 2;
    }
    const gdi::Icon icon = resources::ToIcon(resources::ZorboIconImages().back());
    gdi::Surface surface(icon.width, icon.height);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            surface.Row(y)[x] = icon.At(x, y);
    gdi::PngWrite written = gdi::WritePng(surface, argv[1], /*withAlpha=*/true);
    if (!written.ok) {
        std::fprintf(stderr, "write-icon-png: %s\n", written.error.c_str());
        return 1;
    }
    return 0;
}
