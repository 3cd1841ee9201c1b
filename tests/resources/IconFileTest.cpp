// Windows' .ico file: the layout of the directory and the bitmaps, on small pictures whose every
// byte is known; and the build's zorbo.ico read back as Windows reads it.

#include "resources/IconFile.h"
#include "resources/ZorboIcon.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian reads. at() throws past the end, so a short file fails the test instead of being
// read beyond.
unsigned Le16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t Le32(const Bytes& b, std::size_t at) { return Le16(b, at) | static_cast<std::uint32_t>(Le16(b, at + 2)) << 16; }

// One directory entry with the bytes it points to; a width or height byte of 0 reads back as 256.
struct Entry {
    int width;
    int height;
    unsigned planes;
    unsigned bitsPerPixel;
    Bytes data;
};

// The directory as Windows reads it; every image must lie inside the file.
std::vector<Entry> ReadIconFile(const Bytes& file)
{
    // A 6-byte header holds a reserved 0, type 1 and the count. Each entry then takes 16 bytes:
    // width and height bytes at 0 and 1, planes at 4, bits per pixel at 6, size at 8 and offset at
    // 12.
    EXPECT_EQ(Le16(file, 0), 0u);
    EXPECT_EQ(Le16(file, 2), 1u) << "type: an icon";
    std::vector<Entry> entries;
    const unsigned count = Le16(file, 4);
    for (unsigned n = 0; n < count; ++n) {
        const std::size_t at = 6 + 16 * n;
        const std::uint32_t size = Le32(file, at + 8);
        const std::uint32_t offset = Le32(file, at + 12);
        // The sum is taken in size_t so it cannot wrap, and an entry running past the end stops
        // the reading before anything is copied.
        EXPECT_LE(std::size_t{offset} + size, file.size());
        if (std::size_t{offset} + size > file.size())
            break;
        entries.push_back({file[at] == 0 ? 256 : file[at], file[at + 1] == 0 ? 256 : file[at + 1], Le16(file, at + 4),
                           Le16(file, at + 6), Bytes(file.begin() + offset, file.begin() + offset + size)});
    }
    return entries;
}

// The pixels of a 32-bit bitmap image, top row first, 0xAARRGGBB; and whether its mask marks
// each pixel transparent.
struct Decoded {
    std::vector<std::uint32_t> argb;
    std::vector<bool> masked;
};

Decoded DecodeBitmap(const Bytes& dib, int width, int height)
{
    // The 40-byte header must give one plane, 32 bits, no compression, and a height that counts
    // colour rows and mask rows together.
    EXPECT_EQ(Le32(dib, 0), 40u);
    EXPECT_EQ(static_cast<int>(Le32(dib, 4)), width);
    EXPECT_EQ(static_cast<int>(Le32(dib, 8)), height * 2) << "colour and mask rows together";
    EXPECT_EQ(Le16(dib, 12), 1u);
    EXPECT_EQ(Le16(dib, 14), 32u);
    EXPECT_EQ(Le32(dib, 16), 0u) << "uncompressed";
    // Mask rows take one bit a pixel padded to 32-bit words: 3 pixels take 4 bytes and 33 take 8.
    // Colour rows of 4 bytes a pixel need no padding, and the mask follows them.
    const std::size_t maskStride = (width + 31) / 32 * 4;
    const std::size_t colour = 40, mask = colour + std::size_t{4} * width * height;
    EXPECT_EQ(dib.size(), mask + maskStride * height);
    Decoded decoded{std::vector<std::uint32_t>(std::size_t{1} * width * height), std::vector<bool>(std::size_t{1} * width * height)};
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y;  // bottom-up
        for (int x = 0; x < width; ++x) {
            decoded.argb[y * width + x] = Le32(dib, colour + (std::size_t{1} * row * width + x) * 4);
            // Mask bits run from the high bit: pixel x is bit 0x80 >> (x % 8) of byte x / 8.
            decoded.masked[y * width + x] = (dib.at(mask + row * maskStride + x / 8) & (0x80 >> (x % 8))) != 0;
        }
    }
    return decoded;
}

TEST(IconFile, BitmapsAreBottomUpBgraWithAMaskOfTheFullyTransparentPixels)
{
    // 33 pixels wide: the mask's rows take two 32-bit words.
    for (const int width : {3, 33}) {
        SCOPED_TRACE(width);
        // Opaque pixels carry their own x and y, so a misplaced row or column shows in the
        // comparison.
        gdi::Icon icon{width, 2, {}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x)
                icon.argb.push_back(x == width - 1 && y == 0 ? 0x00000000u           // clear
                                    : x == 0 && y == 1   ? 0x01FFFFFFu               // barely covered
                                                         : 0xFF000000u | (y << 16) | x);  // opaque
        const resources::IconFileImage image = resources::IconFileBitmap(icon);
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, 2);
        const Decoded decoded = DecodeBitmap(image.data, width, 2);
        // The stored bytes, read as little-endian words, give back the same 0xAARRGGBB values.
        EXPECT_EQ(decoded.argb, icon.argb);
        // Only the alpha-0 pixel is masked; alpha 1 does not count as transparent.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(decoded.masked[y * width + x], x == width - 1 && y == 0) << x << "," << y;
    }
}

TEST(IconFile, TheDirectoryNamesEachImageInOrderAndWrites256AsZero)
{
    const gdi::Icon small{1, 1, {0xFF102030u}};
    // Seven bytes that only begin like a PNG are enough to check placement and the zero size byte.
    const Bytes png{0x89, 'P', 'N', 'G', 1, 2, 3};
    const std::vector<resources::IconFileImage> images{resources::IconFileBitmap(small),
                                                       resources::IconFilePng(256, 256, png)};
    const Bytes file = resources::EncodeIconFile(images);
    EXPECT_EQ(Le16(file, 4), 2u);
    EXPECT_EQ(file[6 + 16], 0) << "256 is written as 0";
    EXPECT_EQ(file[6 + 16 + 1], 0);
    // The header and two 16-byte entries take 38 bytes, and the images follow one another with no
    // padding.
    EXPECT_EQ(Le32(file, 6 + 12), 6u + 2 * 16) << "the first image follows the directory";
    const std::vector<Entry> entries = ReadIconFile(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(file.size(), 6 + 2 * 16 + images[0].data.size() + png.size());
    for (std::size_t n = 0; n < entries.size(); ++n) {
        EXPECT_EQ(entries[n].width, images[n].width);
        EXPECT_EQ(entries[n].height, images[n].height);
        // Planes 1 and 32 bits are expected for the PNG entry too.
        EXPECT_EQ(entries[n].planes, 1u);
        EXPECT_EQ(entries[n].bitsPerPixel, 32u);
        EXPECT_EQ(entries[n].data, images[n].data);
    }
}

std::vector<std::uint32_t> DecodePng(const Bytes& file)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // A PNG that cannot be read gives an empty vector, which then fails the comparison.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
    std::vector<std::uint32_t> argb(image.width * image.height);
    if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr))
        ADD_FAILURE() << image.message;
    return argb;
}

// Every size of the desktop's icons, bitmaps below 256 and a PNG at 256, each the pixels the
// program itself carries.
TEST(IconFile, TheBuildsIconHoldsEveryDesktopSizeAsDrawn)
{
    // Reads the built .ico whole and pairs its entries, in order, with the images the program
    // draws.
    std::ifstream in(RESOURCES_ICO_FILE, std::ios::binary);
    ASSERT_TRUE(in) << RESOURCES_ICO_FILE;
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<Entry> entries = ReadIconFile(file);
    const std::vector<afx::DesktopIconImage> drawn = resources::ZorboDesktopIconImages();
    ASSERT_EQ(entries.size(), drawn.size());
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const Entry& entry = entries[n];
        SCOPED_TRACE(entry.width);
        ASSERT_EQ(entry.width, drawn[n].width);
        ASSERT_EQ(entry.height, drawn[n].height);
        // The drawn pixels come as a pointer, so width × height values are copied from it.
        const std::vector<std::uint32_t> expected(drawn[n].argb, drawn[n].argb + entry.width * entry.height);
        // An entry counts as PNG when it starts with the PNG signature's first four bytes; the
        // 256-pixel entry must be one, and the others bitmaps.
        const bool png = entry.data.size() >= 4 && std::memcmp(entry.data.data(), "\x89PNG", 4) == 0;
        EXPECT_EQ(png, entry.width == 256);
        EXPECT_EQ(png ? DecodePng(entry.data) : DecodeBitmap(entry.data, entry.width, entry.height).argb, expected);
    }
}

}  // namespace
