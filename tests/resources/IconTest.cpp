/*
 * Tests the paletted icon images that ZorboIconImages returns. It checks their sizes, their shared
 * 256-colour palette and their masks, and that every size draws the same gauge-over-cylinder
 * picture with each coloured part near where the largest size puts it. Pixels are read through
 * ColourAt and TransparentAt, which both index row-major as y * width + x. ToIcon is checked pixel
 * by pixel against mask and palette, the carried images against RenderZorboIconImages, and an
 * FNV-1a hash pins every pixel of each size. One test only writes a PNG contact sheet for people
 * to inspect.
 */
#include "resources/ZorboIcon.h"

#include "gdi/Png.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace {

using resources::PalettedImage;
using resources::ZorboIconImages;

// These are the exact palette colours of the green range and the lit red zone. The counting and
// placement tests match pixels against them with ==, so a shade change in the art must be made
// here too.
constexpr std::uint32_t kGreen = 0x33CC33;
constexpr std::uint32_t kRed = 0xFF3333;

// Gets the palette colour of pixel (x, y) through the row-major index y * width + x into indices,
// then into palette. The size_t cast keeps the product out of int arithmetic. There is no bounds
// check, so x and y must lie inside the image.
std::uint32_t ColourAt(const PalettedImage& image, int x, int y)
{
    return image.palette[image.indices[static_cast<std::size_t>(y) * image.width + x]];
}

// Gets the mask bit of pixel (x, y), using the same row-major index as ColourAt.
bool TransparentAt(const PalettedImage& image, int x, int y)
{
    return image.transparent[static_cast<std::size_t>(y) * image.width + x];
}

TEST(ZorboIcon, FourSquareSizesInOrder)
{
    const auto& images = ZorboIconImages();
    // The sizes must be 16, 20, 32 and 48 in that order. The placement test relies on back() being
    // the 48-pixel image.
    ASSERT_EQ(images.size(), 4u);
    const int sizes[] = {16, 20, 32, 48};
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(images[i].width, sizes[i]);
        EXPECT_EQ(images[i].height, sizes[i]);
        // Both per-pixel arrays hold width*height entries, for example 20*20 = 400.
        const auto pixels = static_cast<std::size_t>(sizes[i]) * sizes[i];
        EXPECT_EQ(images[i].indices.size(), pixels);
        EXPECT_EQ(images[i].transparent.size(), pixels);
    }
}

TEST(ZorboIcon, OneFullPaletteOfDistinctColours)
{
    const auto& images = ZorboIconImages();
    // The first image's palette is the reference; every other image must carry an identical one.
    const auto& palette = images.front().palette;
    const std::set<std::uint32_t> distinct(palette.begin(), palette.end());
    // With 256 distinct entries, every 8-bit index value names a different colour.
    EXPECT_EQ(distinct.size(), 256u);
    EXPECT_EQ(palette[0], 0u);  // what a masked-out pixel shows through XOR
    for (const auto& image : images) {
        EXPECT_EQ(image.palette, palette) << image.width;
        // A zero top byte means every entry is a plain 0xRRGGBB; ToIcon adds the alpha.
        for (std::uint32_t c : image.palette)
            EXPECT_EQ(c >> 24, 0u) << image.width;
    }
}

TEST(ZorboIcon, MaskedPixelsAreBlackAndCornersAreMasked)
{
    for (const auto& image : ZorboIconImages()) {
        SCOPED_TRACE(image.width);
        const int last = image.width - 1;
        EXPECT_TRUE(TransparentAt(image, 0, 0));
        EXPECT_TRUE(TransparentAt(image, last, 0));
        EXPECT_TRUE(TransparentAt(image, 0, last));
        EXPECT_TRUE(TransparentAt(image, last, last));
        // Counts unmasked pixels while checking that each masked pixel uses index 0.
        std::size_t opaque = 0;
        for (std::size_t i = 0; i < image.indices.size(); ++i) {
            if (image.transparent[i])
                EXPECT_EQ(image.indices[i], 0) << i;
            else
                ++opaque;
        }
        // A real picture, not a speck nor a filled square.
        EXPECT_GT(opaque, image.indices.size() / 3);
        // The opaque share must lie strictly between a third and nine tenths. For 48×48 (2304
        // pixels) that means more than 768 and fewer than 2073 opaque pixels.
        EXPECT_LT(opaque, image.indices.size() * 9 / 10);
    }
}

// The gauge must stay readable at every size: its green range and lit red zone both show.
TEST(ZorboIcon, EverySizeShowsTheGreenRangeAndTheRedZone)
{
    for (const auto& image : ZorboIconImages()) {
        int green = 0, red = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if (TransparentAt(image, x, y))
                    continue;
                green += ColourAt(image, x, y) == kGreen;
                red += ColourAt(image, x, y) == kRed;
            }
        // The bounds scale with area, since minimum is width²/64. At 16 it is 4, so green needs at
        // least 16 pixels and red at least 3. At 48 it is 36, so green needs at least 144 and red
        // at least 19.
        const int minimum = image.width * image.width / 64;
        EXPECT_GE(green, 4 * minimum) << image.width;
        EXPECT_GE(red, minimum / 2 + 1) << image.width;
    }
}

// Where a part of the drawing lies, as fractions of the image's size: the mean of its pixels'
// centres, and how many there are.
struct Part {
    double x = 0, y = 0;
    int pixels = 0;
};

// Sums the pixel centres (x + 0.5, y + 0.5) of every unmasked pixel whose colour passes `in`, then
// divides by count times size to give fractions of the image. For example, a single pixel at (3,
// 0) in a 16-wide image gives x = 3.5/16 ≈ 0.22. With no match, pixels stays 0 and no division
// happens, so x and y stay 0.
Part PartOf(const PalettedImage& image, bool (*in)(std::uint32_t colour))
{
    Part part;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!TransparentAt(image, x, y) && in(ColourAt(image, x, y))) {
                part.x += x + 0.5;
                part.y += y + 0.5;
                ++part.pixels;
            }
    if (part.pixels > 0) {
        part.x /= static_cast<double>(part.pixels) * image.width;
        part.y /= static_cast<double>(part.pixels) * image.height;
    }
    return part;
}

bool Green(std::uint32_t c) { return c == kGreen; }
bool LitRed(std::uint32_t c) { return c == kRed; }
bool DimRed(std::uint32_t c) { return c == 0x990000; }
bool Needle(std::uint32_t c) { return c == 0xFFFFFF; }
bool Shake(std::uint32_t c) { return c == 0xFF9900; }
// Matches any grey, where the red, green and blue bytes are equal. It leaves out 0, which masked
// pixels use, and white, which is the needle.
bool Metal(std::uint32_t c) { return c != 0 && c != 0xFFFFFF && c >> 16 == (c & 0xFF) && c >> 16 == ((c >> 8) & 0xFF); }

// Each size is placed by hand; every size must still be the same picture: a gauge whose needle
// has swept from the green range on the left into the red zone on the right, over a finned
// cylinder shaking at both sides.
TEST(ZorboIcon, EverySizeIsTheSameDrawingWithEachPartInItsPlace)
{
    const struct {
        const char* name;
        bool (*in)(std::uint32_t);
    } parts[] = {{"green range", Green}, {"lit red zone", LitRed}, {"dim red zone", DimRed},
                 {"needle and hub", Needle}, {"shake marks", Shake}, {"cylinder", Metal}};
    const auto& images = ZorboIconImages();
    // The 48-pixel image is the reference placement for every part.
    const PalettedImage& largest = images.back();
    for (const auto& image : images) {
        SCOPED_TRACE(image.width);
        for (const auto& p : parts) {
            const Part here = PartOf(image, p.in);
            const Part there = PartOf(largest, p.in);
            // A part must cover more than 1/200 of the area before its position is compared: more
            // than 1 pixel at 16, more than 11 at 48. ASSERT returns from the whole test, so a
            // missing part is not also reported as misplaced.
            ASSERT_GT(here.pixels, image.width * image.height / 200) << p.name << " is missing";
            // A centre may stray from the largest's by at most 0.06 of the size, under one pixel
            // at 16 and under three at 48.
            EXPECT_NEAR(here.x, there.x, 0.06) << p.name << " across, against the largest";
            EXPECT_NEAR(here.y, there.y, 0.06) << p.name << " down, against the largest";
        }
        const Part green = PartOf(image, Green), lit = PartOf(image, LitRed), dim = PartOf(image, DimRed);
        const Part needle = PartOf(image, Needle), shake = PartOf(image, Shake), metal = PartOf(image, Metal);
        EXPECT_LT(green.x, 0.5) << "idle is on the left";
        EXPECT_GT(lit.x, 0.5) << "the red zone is on the right";
        EXPECT_GT(dim.x, lit.x) << "the needle has swept into the red zone, not past its end";
        EXPECT_GT(needle.x, 0.5) << "the needle points into the red";
        for (const Part& gauge : {green, lit, dim})
            EXPECT_LT(gauge.y, 0.5) << "the gauge stands on the top half";
        EXPECT_GT(metal.y, 0.5) << "the cylinder is under it";
        // The tolerance 0.02 of the width is about a third of a pixel at 16 and just under one
        // pixel at 48.
        EXPECT_NEAR(metal.x, 0.5, 0.02) << "centred";
        EXPECT_NEAR(shake.x, 0.5, 0.02) << "on both sides alike";
    }
}

TEST(ZorboIcon, EveryCallGivesTheSameImages)
{
    // The first result is copied before the second call, so a second call that altered the shared
    // images would show up as a difference.
    const std::vector<PalettedImage> first = ZorboIconImages();
    const auto& second = ZorboIconImages();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].indices, second[i].indices);
        EXPECT_EQ(first[i].transparent, second[i].transparent);
    }
}

// The silhouette is laid out by hand for each size; a slip in one coordinate shows up as a
// lopsided outline.
TEST(ZorboIcon, OutlineIsMirrorSymmetric)
{
    for (const auto& image : ZorboIconImages())
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width / 2; ++x)
                EXPECT_EQ(TransparentAt(image, x, y), TransparentAt(image, image.width - 1 - x, y))
                    << image.width << ": " << x << "," << y;
}

TEST(ZorboIcon, ToIconFollowsTheMaskAndThePalette)
{
    for (const auto& image : ZorboIconImages()) {
        SCOPED_TRACE(image.width);
        const gdi::Icon icon = resources::ToIcon(image);
        ASSERT_EQ(icon.width, image.width);
        ASSERT_EQ(icon.height, image.height);
        ASSERT_EQ(icon.argb.size(), image.indices.size());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // Masked pixels become 0, fully transparent. Others get alpha 0xFF over their
                // palette colour, so 0x33CC33 becomes 0xFF33CC33.
                const std::uint32_t want =
                    TransparentAt(image, x, y) ? 0u : 0xFF000000u | ColourAt(image, x, y);
                ASSERT_EQ(icon.At(x, y), want) << x << "," << y;
            }
    }
}

TEST(ZorboIcon, ToIconOfAHandMadeImage)
{
    // Pixel 0 is opaque with index 7, giving 0xFF123456. Pixel 1 is masked, so its palette colour
    // 0xABCDEF never appears and it comes out 0.
    PalettedImage image{2, 1, {}, {7, 3}, {false, true}};
    image.palette[7] = 0x123456;
    image.palette[3] = 0xABCDEF;
    const gdi::Icon icon = resources::ToIcon(image);
    EXPECT_EQ(icon.argb, (std::vector<std::uint32_t>{0xFF123456u, 0u}));
}

// For people to look at (the tests above judge the images): every size ×8 on a light and on a
// dark backdrop, then at 1:1.
TEST(ZorboIcon, WritesAPictureOfAllSizes)
{
    // Each size is drawn at 8× with 16-pixel gaps. The four sizes total 116 pixels, so the sheet
    // is 16 + 928 + 4·16 = 1008 wide.
    constexpr int kScale = 8, kGap = 16;
    const auto& images = ZorboIconImages();
    int width = kGap;
    for (const auto& image : images)
        width += image.width * kScale + kGap;
    // Each scaled row fits the 48-pixel image at 8× (384 + 16 = 400). The sheet height is 16 + 800
    // + 48 + 16 = 880: two scaled rows, then the 1:1 strip and a final gap.
    const int bigRow = 48 * kScale + kGap;
    gdi::Surface sheet(width, kGap + 2 * bigRow + 48 + kGap, 0x808080);
    const std::uint32_t backdrops[] = {0xF0F0F0, 0x202020};
    for (int row = 0; row < 2; ++row) {
        int left = kGap;
        for (const auto& image : images) {
            const int top = kGap + row * bigRow;
            for (int y = 0; y < image.height * kScale; ++y)
                for (int x = 0; x < image.width * kScale; ++x) {
                    // Nearest-neighbour scaling: output pixel (x, y) reads image pixel (x/8, y/8).
                    const int ix = x / kScale, iy = y / kScale;
                    sheet.Row(top + y)[left + x] =
                        TransparentAt(image, ix, iy) ? backdrops[row] : ColourAt(image, ix, iy);
                }
            left += image.width * kScale + kGap;
        }
    }
    // left is not reset between the two backdrops, so all eight 1:1 copies sit side by side in one
    // strip, 16 + 2·(116 + 64) = 376 pixels wide.
    int left = kGap;
    const int top = kGap + 2 * bigRow;
    for (int row = 0; row < 2; ++row)
        for (const auto& image : images) {
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    sheet.Row(top + y)[left + x] =
                        TransparentAt(image, x, y) ? backdrops[row] : ColourAt(image, x, y);
            left += image.width + kGap;
        }
    const std::string path = std::string(RESOURCES_TEST_OUTPUT_DIR) + "/zorbo-icon.png";
    const gdi::PngWrite written = gdi::WritePng(sheet, path);
    EXPECT_TRUE(written.ok) << written.error;
}

}  // namespace

// Compares every field of each carried image with a fresh rendering, index by index, so the
// carried images must match the art exactly.
TEST(ZorboIcon, TheProgramCarriesExactlyWhatTheArtDraws)
{
    const auto& carried = ZorboIconImages();
    const auto drawn = resources::RenderZorboIconImages();
    ASSERT_EQ(carried.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(carried[i].width, drawn[i].width);
        EXPECT_EQ(carried[i].height, drawn[i].height);
        EXPECT_EQ(carried[i].palette, drawn[i].palette);
        EXPECT_EQ(carried[i].indices, drawn[i].indices);
        EXPECT_EQ(carried[i].transparent, drawn[i].transparent);
    }
}

// The desktop's icons are drawn from the same shapes, so a change meant for them could move a
// pixel of the program's own images; these are the images the program has always shown.
TEST(ZorboIcon, TheProgramsImagesKeepEveryPixel)
{
    // There is one expected value per size, in size order. Any change to a palette entry, an index
    // or a mask bit changes it.
    const std::uint64_t expected[] = {6073195354833313345u, 18406039001201624195u,
                                      3585203376072406754u, 17269365167256591701u};
    const auto& images = ZorboIconImages();
    ASSERT_EQ(images.size(), std::size(expected));
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the palette, indices and mask
        // Each FNV-1a step XORs a byte into the hash, then multiplies by the 64-bit FNV prime,
        // wrapping modulo 2^64.
        const auto mix = [&hash](unsigned byte) { hash = (hash ^ byte) * 0x100000001b3u; };
        // Each colour contributes three bytes, red then green then blue; the top byte is not
        // hashed.
        for (const std::uint32_t colour : images[i].palette)
            for (const int shift : {16, 8, 0})
                mix((colour >> shift) & 0xFF);
        for (const std::uint8_t index : images[i].indices)
            mix(index);
        // Each mask entry contributes one byte, 1 for masked and 0 for opaque.
        for (const bool transparent : images[i].transparent)
            mix(transparent ? 1 : 0);
        EXPECT_EQ(hash, expected[i]) << images[i].width;
    }
}
