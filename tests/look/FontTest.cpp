/*
 * Checks the font loader: the shared dialog font's size, cell height, ascent and measured width,
 * the dialog base units derived from it, opening other sizes and the bold face, the error for a
 * size that cannot exist, and rendering text as a one-colour icon whose alpha is the glyph
 * coverage.
 */
#include "gdi/Font.h"

#include <gtest/gtest.h>

namespace {

TEST(Font, TheDialogFontHasTheClassicCellAndBaseUnits)
{
    const gdi::Font& font = gdi::Font::Dialog();
    EXPECT_EQ(font.PixelSize(), 11);
    EXPECT_EQ(font.Height(), 13);
    EXPECT_EQ(font.Ascent(), 11);
    // Dialog() returns the same object on every call, so references to it can be kept.
    EXPECT_EQ(&font, &gdi::Font::Dialog()) << "loaded once";

    // DejaVu Sans is wider than the classic 8-point face: its 52 letters measure 359 pixels,
    // an average of 6.9.
    EXPECT_EQ(font.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), 359);
    // x is the average letter width, 359 / 52 ≈ 6.9, rounded to 7; y is the 13-pixel cell height.
    const gdi::BaseUnits units = gdi::DialogBaseUnits(font);
    EXPECT_EQ(units.x, 7);
    EXPECT_EQ(units.y, 13);
}

TEST(Font, OpensOtherSizesAndTheBoldFace)
{
    const gdi::FontLoad regular = gdi::Font::Open(16);
    const gdi::FontLoad bold = gdi::Font::Open(16, true);
    ASSERT_TRUE(regular.font) << regular.error;
    ASSERT_TRUE(bold.font) << bold.error;
    EXPECT_TRUE(bold.font->Bold());
    EXPECT_GT(regular.font->Height(), gdi::Font::Dialog().Height());
    EXPECT_GT(bold.font->TextWidth("Ignition"), regular.font->TextWidth("Ignition"));
}

TEST(Font, ANonsenseSizeFailsWithAMessageNamingTheFile)
{
    // Sizes 0 and −3 give no font, and the message contains both the font file's name and the size
    // asked for.
    for (int size : {0, -3}) {
        const gdi::FontLoad load = gdi::Font::Open(size);
        EXPECT_FALSE(load.font);
        EXPECT_NE(load.error.find("DejaVuSans.ttf"), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(std::to_string(size)), std::string::npos) << load.error;
    }
}

TEST(Font, RendersTheMeasuredCellInOneColourWithCoverageAsAlpha)
{
    const gdi::Font& font = gdi::Font::Dialog();
    const COLORREF color = RGB(10, 120, 230);
    const gdi::Icon text = font.Render("Engine Kill", color);
    EXPECT_EQ(text.width, font.TextWidth("Engine Kill"));
    EXPECT_EQ(text.height, font.Height());

    int opaque = 0;
    int partial = 0;
    // Every pixel with any alpha carries exactly the requested colour in its low 24 bits; fully
    // and partly covered pixels are counted separately.
    for (std::uint32_t p : text.argb) {
        const std::uint32_t alpha = p >> 24;
        if (alpha == 0)
            continue;
        EXPECT_EQ(p & 0xFFFFFF, gdi::PixelFromColor(color));
        (alpha == 255 ? opaque : partial)++;
    }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(partial, 0) << "anti-aliased";

    EXPECT_EQ(font.Render("Engine Kill", color).argb, text.argb) << "deterministic";
    // An empty string renders zero pixels wide and measures zero.
    EXPECT_EQ(font.Render("", color).width, 0);
    EXPECT_EQ(font.TextWidth(""), 0);
}

}  // namespace
