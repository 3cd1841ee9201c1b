// Writes icon 128 at one size as a full-colour PNG with alpha, for the desktop's icon theme.

#include "gdi/Png.h"
#include "gdi/Surface.h"
#include "resources/ZorboIcon.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: write-icon-png SIZE FILE.png\n");
        return 2;
    }
    const gdi::Icon icon = resources::RenderZorboIconArgb(size);
    gdi::Surface surface(icon.width, icon.height);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            surface.Row(y)[x] = icon.At(x, y);
    gdi::PngWrite written = gdi::WritePng(surface, argv[2], /*withAlpha=*/true);
    if (!written.ok) {
        std::fprintf(stderr, "write-icon-png: %s\n", written.error.c_str());
        return 1;
    }
    return 0;
}
