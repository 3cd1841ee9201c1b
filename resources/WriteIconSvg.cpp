// Writes icon 128 as an SVG document, the desktop icon theme's scalable one.

#include "resources/ZorboIconSvg.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-icon-svg FILE.svg\n");
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << resources::ZorboIconSvg();
    file.close();
    if (!file) {
        std::fprintf(stderr, "write-icon-svg: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
