#pragma once
// The .ico file that Windows reads for a program's icon (the resource compiler embeds it, and
// Explorer, the taskbar and the Start menu pick a size from it). Each image is either a 32-bit
// bitmap with its 1-bit mask, which every version of Windows reads, or a whole PNG file, which
// keeps the large sizes small (Windows reads those from Vista on).

#include "gdi/Icon.h"

#include <cstdint>
#include <vector>

namespace resources {

struct IconFileImage {
    int width = 0;   // 1..256
    int height = 0;  // 1..256
    std::vector<std::uint8_t> data;  // the image as stored in the file
};

// A bottom-up 32-bit BGRA bitmap with straight alpha, as icons hold them, followed by the mask:
// a set bit where the pixel is fully transparent, so the screen shows through there on
// systems that ignore alpha.
IconFileImage IconFileBitmap(const gdi::Icon& icon);

// `png` is a complete PNG file of width × height pixels.
IconFileImage IconFilePng(int width, int height, std::vector<std::uint8_t> png);

// The header, one directory entry per image in the order given, then the images.
std::vector<std::uint8_t> EncodeIconFile(const std::vector<IconFileImage>& images);

}  // namespace resources
