// The desktop's icons as the build wrote them into its icon theme tree: the files that are
// installed, read back as any desktop would read them.

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kTheme = RESOURCES_ICON_THEME_DIR;
const std::string kSvg = kTheme + "/scalable/apps/zorbo.svg";

std::string PngPath(int size)
{
    const std::string n = std::to_string(size);
    return kTheme + "/" + n + "x" + n + "/apps/zorbo.png";
}

struct Rgba {
    int width = 0;
    int height = 0;
    png_uint_32 fileFormat = 0;      // the file's own layout: PNG_FORMAT_RGBA for an RGBA file
    std::vector<png_byte> pixels;  // R, G, B, A (straight) per pixel, row by row

    int Channel(int x, int y, int c) const { return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c]; }
    int Alpha(int x, int y) const { return Channel(x, y, 3); }
};

std::optional<Rgba> ReadRgba(const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return std::nullopt;
    }
    Rgba rgba{static_cast<int>(image.width), static_cast<int>(image.height), image.format, {}};
    image.format = PNG_FORMAT_RGBA;
    rgba.pixels.resize(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgba.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read) {
        ADD_FAILURE() << path << ": " << image.message;
        return std::nullopt;
    }
    return rgba;
}

TEST(DesktopIcons, EverySizeIsAnRgbaPngWithSoftEdgesOnTransparency)
{
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::optional<Rgba> icon = ReadRgba(PngPath(size));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        EXPECT_EQ(icon->fileFormat, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
        const int last = size - 1;
        EXPECT_EQ(icon->Alpha(0, 0), 0);
        EXPECT_EQ(icon->Alpha(last, 0), 0);
        EXPECT_EQ(icon->Alpha(0, last), 0);
        EXPECT_EQ(icon->Alpha(last, last), 0);
        EXPECT_EQ(icon->Alpha(size / 2, size / 2), 255);
        // Anti-aliased through alpha, not cut out by a 1-bit mask.
        int partial = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                partial += icon->Alpha(x, y) > 0 && icon->Alpha(x, y) < 255;
        EXPECT_GE(partial, size) << "too few partly covered pixels for smooth edges";
    }
}

TEST(DesktopIcons, TheSvgIsWellFormedWithAViewBox)
{
    if (std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const std::string check =
        "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "sys.exit(r.tag != '{http://www.w3.org/2000/svg}svg' or r.get('viewBox') != '0 0 48 48')\" '" +
        kSvg + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
}

// Drawn by a real SVG renderer, the SVG is the 48-pixel PNG but for the odd edge pixel: compared
// in 8 × 8 blocks of premultiplied colour, so that a missing or misplaced shape shows and
// anti-aliasing differences do not.
TEST(DesktopIcons, TheSvgRendersLikeThe48PixelPng)
{
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const std::string rendered = std::string(RESOURCES_TEST_OUTPUT_DIR) + "/zorbo-svg-48.png";
    const std::string command = "rsvg-convert -w 48 -h 48 -o '" + rendered + "' '" + kSvg + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::optional<Rgba> svg = ReadRgba(rendered);
    const std::optional<Rgba> png = ReadRgba(PngPath(48));
    ASSERT_TRUE(svg && png);
    ASSERT_EQ(svg->width, 48);
    ASSERT_EQ(svg->height, 48);

    constexpr int kBlock = 8;
    int worst = 0;
    for (int by = 0; by < 48; by += kBlock)
        for (int bx = 0; bx < 48; bx += kBlock)
            for (int c = 0; c < 4; ++c) {
                long difference = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const auto premultiplied = [&](const Rgba& image) {
                            const int value = image.Channel(x, y, c);
                            return c == 3 ? value : value * image.Alpha(x, y) / 255;
                        };
                        difference += premultiplied(*svg) - premultiplied(*png);
                    }
                worst = std::max(worst, static_cast<int>(std::abs(difference) / (kBlock * kBlock)));
            }
    EXPECT_LE(worst, 12) << "a block of the rendered SVG differs from the PNG by this much on average";
}

}  // namespace
