/*
 * Checks three parts of display scaling: parsing a user-given scale, which accepts only plain
 * numbers from 1 to 4 and otherwise fills an error that echoes the text; reading Xft.dpi from X
 * resources as dpi over 96, clamped to 1 to 4 and 1 when absent or unreadable; and rounding
 * lengths by the current scale, which ScopedDisplayScale sets for its lifetime and then restores.
 */
#include "gdi/DisplayScale.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayScale, ZorboScaleTakesNumbersFromOneToFour)
{
    struct Case {
        const char* text;
        std::optional<double> scale;
    };
    // Only bare decimals pass: leading spaces, exponents, nan, inf, a comma or a trailing suffix
    // are refused, as are values outside 1 to 4 such as 4.01.
    const Case cases[] = {
        {"1", 1.0}, {"2", 2.0}, {"1.5", 1.5}, {"1.25", 1.25}, {"4", 4.0}, {"4.0", 4.0},
        {"0.5", {}}, {"4.01", {}}, {"0", {}}, {"-2", {}}, {"", {}}, {"two", {}}, {"2x", {}},
        {" 2", {}}, {"1e1", {}}, {"nan", {}}, {"inf", {}}, {"1,5", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(gdi::ParseDisplayScale(c.text, error), c.scale) << '"' << c.text << '"';
        if (!c.scale) {
            EXPECT_EQ(error, std::string("\"") + c.text + "\" is no scale: give a number from 1 to 4, such as 2 or 1.5");
        }
    }
    // What is echoed is escaped and bounded.
    std::string error;
    // The newline becomes \n and control bytes become \x escapes, so the echo cannot send control
    // sequences to a terminal.
    EXPECT_FALSE(gdi::ParseDisplayScale("2\n\x1b]0;x\x07", error));
    EXPECT_EQ(error, "\"2\\n\\x1B]0;x\\x07\" is no scale: give a number from 1 to 4, such as 2 or 1.5");
    // A 100,000-character text still yields a message under 500 bytes.
    EXPECT_FALSE(gdi::ParseDisplayScale(std::string(100'000, '2'), error));
    EXPECT_LT(error.size(), 500u);
}

TEST(DisplayScale, XftDpiGivesTheScaleOver96ClampedToOneToFour)
{
    struct Case {
        const char* resources;
        double scale;
    };
    // 168 over 96 gives 1.75; only a key spelled exactly Xft.dpi counts.
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 2.0},
        {"Xft.dpi:\t144\n", 1.5},
        {"Xft.dpi:\t96\n", 1.0},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 1.25},
        {"Xft.dpi: 192", 2.0},            // no tab, no final newline
        {"  Xft.dpi:\t168.0  \n", 1.75},
        {"Xft.dpi:\t72\n", 1.0},          // below 96: never smaller than the classic look
        {"Xft.dpi:\t960\n", 4.0},
        {"Xft.dpi:\tbig\n", 1.0},
        {"Xft.dpi:\t-192\n", 1.0},
        {"Xft.dpi:\n", 1.0},
        {"Xft.dpix:\t192\n*dpi:\t192\nXft.dpi.other:\t192\n", 1.0},
        {"", 1.0},                        // no resources at all
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(gdi::ScaleFromXResources(c.resources), c.scale) << '"' << c.resources << '"';
}

TEST(DisplayScale, LengthsRoundToWholePixelsAndStayVisible)
{
    struct Case {
        double scale;
        int pixels;
        int scaled;
    };
    // Rounding is to nearest with halves up: 1.25 × 3 = 3.75 gives 4, 1.5 × 11 = 16.5 gives 17,
    // 1.25 × 1 = 1.25 gives 1.
    const Case cases[] = {
        {1, 1, 1},     {1, 11, 11},   {2, 1, 2},      {2, 11, 22},   {1.25, 1, 1},  {1.25, 3, 4},
        {1.25, 11, 14}, {1.5, 1, 2},  {1.5, 11, 17},  {1.5, 2, 3},   {4, 21, 84},   {1.25, 0, 0},
    };
    for (const Case& c : cases) {
        gdi::ScopedDisplayScale scaled(c.scale);
        EXPECT_EQ(gdi::Scaled(c.pixels), c.scaled) << c.scale << " x " << c.pixels;
    }
    EXPECT_EQ(gdi::DisplayScale(), 1.0) << "restored after its scope";
    // A scale of 9 is held at 4, the top of the range.
    gdi::ScopedDisplayScale tooBig(9);
    EXPECT_EQ(gdi::DisplayScale(), 4.0);
}

}  // namespace
