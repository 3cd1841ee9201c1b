#include "resources/IconFile.h"

#include <cassert>
#include <utility>

namespace resources {
namespace {

// Little-endian, as every field of the format is.
void Put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint32_t kBitmapInfoSize = 40;

}  // namespace

IconFileImage IconFileBitmap(const gdi::Icon& icon)
{
    assert(icon.width >= 1 && icon.width <= 256 && icon.height >= 1 && icon.height <= 256);
    // Mask rows are padded to whole 32-bit words; 32-bit colour rows need no padding.
    const std::size_t maskStride = (static_cast<std::size_t>(icon.width) + 31) / 32 * 4;
    const std::size_t colourBytes = static_cast<std::size_t>(icon.width) * icon.height * 4;
    const std::size_t maskBytes = maskStride * icon.height;

    IconFileImage image{icon.width, icon.height, {}};
    std::vector<std::uint8_t>& out = image.data;
    out.reserve(kBitmapInfoSize + colourBytes + maskBytes);
    Put32(out, kBitmapInfoSize);
    Put32(out, static_cast<std::uint32_t>(icon.width));
    // The height counts the colour rows and the mask rows together.
    Put32(out, static_cast<std::uint32_t>(icon.height) * 2);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, static_cast<std::uint32_t>(colourBytes + maskBytes));
    Put32(out, 0);  // pixels per metre, horizontally and vertically
    Put32(out, 0);
    Put32(out, 0);  // colours used, colours important
    Put32(out, 0);

    for (int y = icon.height - 1; y >= 0; --y)
        for (int x = 0; x < icon.width; ++x)
            Put32(out, icon.At(x, y));  // 0xAARRGGBB little-endian is B, G, R, A
    for (int y = icon.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < icon.width; ++x)
            if ((icon.At(x, y) >> 24) == 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return image;
}

IconFileImage IconFilePng(int width, int height, std::vector<std::uint8_t> png)
{
    assert(width >= 1 && width <= 256 && height >= 1 && height <= 256);
    return {width, height, std::move(png)};
}

std::vector<std::uint8_t> EncodeIconFile(const std::vector<IconFileImage>& images)
{
    assert(!images.empty() && images.size() <= 0xFFFF);
    std::vector<std::uint8_t> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, static_cast<unsigned>(images.size()));
    std::size_t offset = kHeaderSize + kEntrySize * images.size();
    for (const IconFileImage& image : images) {
        // 256 does not fit the byte: it is written as 0.
        out.push_back(static_cast<std::uint8_t>(image.width & 0xFF));
        out.push_back(static_cast<std::uint8_t>(image.height & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);  // reserved
        Put16(out, 1);     // planes
        Put16(out, 32);    // bits per pixel
        Put32(out, static_cast<std::uint32_t>(image.data.size()));
        Put32(out, static_cast<std::uint32_t>(offset));
        offset += image.data.size();
    }
    for (const IconFileImage& image : images)
        out.insert(out.end(), image.data.begin(), image.data.end());
    return out;
}

}  // namespace resources
