/*
 * Tests of gdi's text layout and of CDC's text drawing. gdi::LayoutText turns a string, a
 * rectangle and DT_ flags into lines, each with its origin, width, shown text and mnemonic
 * underline spans, plus a result height. CDC::DrawText and TextOut draw such lines onto a
 * gdi::Surface, clipped to the context's drawing area and, unless DT_NOCLIP, to the rectangle, and
 * can record each call into a log. Inked finds the box of non-background pixels, which is how most
 * tests check where ink landed. In these expectations the dialog font's lines are 13 pixels apart.
 */
#include "gdi/CDC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The font that a fresh CDC starts with, as UsesTheSelectedFont checks.
const gdi::Font& Dialog() { return gdi::Font::Dialog(); }

constexpr std::uint32_t kWhite = 0xFFFFFF;

// The smallest rectangle holding every pixel that is not `background`; empty when none.
RECT Inked(const gdi::Surface& s, std::uint32_t background)
{
    // Starts inverted (left at the width, right at 0), so the first inked pixel sets all four
    // sides. When nothing is inked it stays inverted, which gdi::IsEmpty counts as empty. Right
    // and bottom are exclusive.
    RECT r{s.Width(), s.Height(), 0, 0};
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.Pixel(x, y) != background)
                r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                     std::max<LONG>(r.bottom, y + 1)};
    return r;
}

TEST(LayoutText, PlacesASingleLineByTheFormat)
{
    const int w = Dialog().TextWidth("OK");  // 17
    const RECT rect{10, 20, 110, 60};
    const struct {
        UINT format;
        POINT origin;
        int result;
    } cases[] = {
        {DT_LEFT, {10, 20}, 13},
        {DT_CENTER, {10 + (100 - w) / 2, 20}, 13},
        {DT_RIGHT, {110 - w, 20}, 13},
        {DT_SINGLELINE | DT_VCENTER, {10, 33}, 26},  // the offset to the bottom of the text
        {DT_SINGLELINE | DT_BOTTOM | DT_CENTER, {10 + (100 - w) / 2, 47}, 40},
        {DT_VCENTER, {10, 20}, 13},  // only single lines centre vertically
    };
    for (const auto& c : cases) {
        const gdi::TextLayout layout = gdi::LayoutText(Dialog(), "OK", rect, c.format);
        ASSERT_EQ(layout.lines.size(), 1u) << c.format;
        EXPECT_EQ(layout.lines[0].origin.x, c.origin.x) << c.format;
        EXPECT_EQ(layout.lines[0].origin.y, c.origin.y) << c.format;
        EXPECT_EQ(layout.result, c.result) << c.format;
    }
}

TEST(LayoutText, WordBreakFillsEachLineGreedilyAndDropsSpacesAtBreaks)
{
    const std::string text = "Engine size: drag the slider to set how strongly it shakes.";
    // Each width checks every line: it fits, its top is at 13 per line, it has no space at either
    // end, and adding the next word would make it overflow. Joining the lines with single spaces
    // restores the text, because the text has only single spaces.
    for (int width : {60, 120, 180, 250}) {
        const gdi::TextLayout layout =
            gdi::LayoutText(Dialog(), text, {0, 0, width, 100}, DT_WORDBREAK);
        std::string joined;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const gdi::TextLine& line = layout.lines[i];
            EXPECT_LE(line.width, width) << line.text;
            EXPECT_EQ(line.origin.y, static_cast<LONG>(i) * 13);
            EXPECT_NE(line.text.front(), ' ');
            EXPECT_NE(line.text.back(), ' ');
            if (i + 1 < layout.lines.size()) {
                const std::string next = layout.lines[i + 1].text;
                const std::string grown = line.text + " " + next.substr(0, next.find(' '));
                EXPECT_GT(Dialog().TextWidth(grown), width) << "the next word would have fitted: " << grown;
            }
            joined += (i ? " " : "") + line.text;
        }
        EXPECT_EQ(joined, text) << width;
        EXPECT_EQ(layout.result, static_cast<int>(layout.lines.size()) * 13);
    }
}

TEST(LayoutText, BreaksLinesAtNewlinesAndKeepsWordsWhole)
{
    const struct {
        const char* text;
        UINT format;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\ntwo", DT_LEFT, 200, {"one", "two"}},
        {"one\r\ntwo\n\nthree", DT_LEFT, 200, {"one", "two", "", "three"}},
        {"one two three", DT_LEFT, 10, {"one two three"}},  // no DT_WORDBREAK: no wrapping
        {"one two three", DT_WORDBREAK, 10, {"one", "two", "three"}},  // each word overflows alone
        {"  lead  and  trail  ", DT_WORDBREAK, 500, {"  lead  and  trail"}},
        {"one\ntwo", DT_SINGLELINE | DT_WORDBREAK, 5, {"one\ntwo"}},
        {"", DT_WORDBREAK, 100, {}},
    };
    for (const auto& c : cases) {
        const gdi::TextLayout layout = gdi::LayoutText(Dialog(), c.text, {0, 0, c.width, 100}, c.format);
        std::vector<std::string> lines;
        for (const auto& line : layout.lines)
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(LayoutText, AnAmpersandMarksTheNextCharacterUnlessNoPrefix)
{
    const gdi::Font& f = Dialog();
    const struct {
        const char* text;
        UINT format;
        const char* shown;
        std::vector<gdi::TextLine::Span> underlines;
    } cases[] = {
        {"&Ignition", 0, "Ignition", {{0, f.TextWidth("I")}}},
        {"Engine &Kill", 0, "Engine Kill", {{f.TextWidth("Engine "), f.TextWidth("Engine K")}}},
        {"Fast && loud", 0, "Fast & loud", {}},
        {"&&&x", 0, "&x", {{f.TextWidth("&"), f.TextWidth("&x")}}},
        {"end&", 0, "end", {}},
        {"&Ignition", DT_NOPREFIX, "&Ignition", {}},
        {"Fast && loud", DT_NOPREFIX, "Fast && loud", {}},
        {"&\xC3\x9C" "ber", 0, "\xC3\x9C" "ber", {{0, f.TextWidth("\xC3\x9C")}}},  // a whole character
    };
    for (const auto& c : cases) {
        const gdi::TextLayout layout = gdi::LayoutText(f, c.text, {0, 0, 300, 20}, c.format);
        ASSERT_EQ(layout.lines.size(), 1u) << c.text;
        EXPECT_EQ(layout.lines[0].text, c.shown);
        const auto& got = layout.lines[0].underlines;
        ASSERT_EQ(got.size(), c.underlines.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].left, c.underlines[i].left) << c.text;
            EXPECT_EQ(got[i].right, c.underlines[i].right) << c.text;
        }
    }
}

TEST(LayoutText, TheMnemonicFollowsItsWordOntoTheNextLine)
{
    const gdi::TextLayout layout =
        gdi::LayoutText(Dialog(), "Set the engine &size", {5, 0, 60, 100}, DT_WORDBREAK);
    ASSERT_GE(layout.lines.size(), 2u);
    const gdi::TextLine& last = layout.lines.back();
    EXPECT_EQ(last.text.substr(0, 4), "size");
    ASSERT_EQ(last.underlines.size(), 1u);
    EXPECT_EQ(last.underlines[0].left, 5);
    EXPECT_EQ(last.underlines[0].right, 5 + Dialog().TextWidth("s"));
    for (std::size_t i = 0; i + 1 < layout.lines.size(); ++i)
        EXPECT_TRUE(layout.lines[i].underlines.empty());
}

TEST(DrawText, CalcRectMeasuresAndDrawsNothing)
{
    gdi::Surface s(200, 100, kWhite);
    CDC dc(s);
    const struct {
        const char* text;
        UINT format;
        RECT in;
        RECT out;
    } cases[] = {
        {"OK", DT_SINGLELINE, {10, 10, 200, 90}, {10, 10, 10 + Dialog().TextWidth("OK"), 23}},
        {"&OK", DT_SINGLELINE, {10, 10, 11, 11}, {10, 10, 10 + Dialog().TextWidth("OK"), 23}},
        {"one two three", DT_WORDBREAK, {0, 0, 10, 0},
         {0, 0, Dialog().TextWidth("three"), 39}},  // the widest word widens it
        {"a\nb", 0, {3, 4, 100, 5}, {3, 4, 3 + Dialog().TextWidth("a"), 30}},
        {"", 0, {3, 4, 100, 50}, {3, 4, 3, 4}},
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        const int height = dc.DrawText(c.text, r, c.format | DT_CALCRECT);
        EXPECT_EQ(r.left, c.out.left) << c.text;
        EXPECT_EQ(r.top, c.out.top) << c.text;
        EXPECT_EQ(r.right, c.out.right) << c.text;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.text;
        EXPECT_EQ(height, c.out.bottom - c.out.top) << c.text;
    }
    // Measuring must leave the surface untouched.
    EXPECT_TRUE(gdi::IsEmpty(Inked(s, kWhite)));
}

TEST(DrawText, CentresTheInkAndUnderlinesTheMnemonicBelowTheBaseline)
{
    gdi::Surface s(120, 40, kWhite);
    CDC dc(s);
    RECT rect{0, 0, 120, 40};
    dc.DrawText("&W", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT ink = Inked(s, kWhite);
    // Within 2 pixels across and 3 down, which allows for the glyph's own bearings.
    EXPECT_LE(std::abs((ink.left - 0) - (120 - ink.right)), 2) << "centred across";
    EXPECT_LE(std::abs(ink.top - (40 - ink.bottom)), 3) << "centred down";

    const gdi::TextLine line = gdi::LayoutText(Dialog(), "&W", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE).lines[0];
    // The underline is drawn one row below the baseline, at the line's top plus the ascent plus
    // one, in black.
    const int row = line.origin.y + Dialog().Ascent() + 1;
    for (int x = line.underlines[0].left; x < line.underlines[0].right; ++x)
        EXPECT_EQ(s.Pixel(x, row), 0x000000u) << x;
    EXPECT_EQ(ink.bottom, row + 1) << "the underline is the lowest ink: 'W' has no descender";

    gdi::Surface plain(120, 40, kWhite);
    CDC plainDc(plain);
    plainDc.DrawText("&W", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // With DT_NOPREFIX the "&" is drawn too, so the ink is wider.
    EXPECT_GT(Inked(plain, kWhite).right - Inked(plain, kWhite).left, ink.right - ink.left) << "'&' drawn";
}

TEST(DrawText, BlendsTheTextColourOverWhatIsThere)
{
    const std::uint32_t red = 0xFF0000;
    // Blue text over red, with the default background mode, which leaves the background to show
    // through.
    gdi::Surface s(60, 13, red);
    CDC dc(s);
    dc.SetTextColor(RGB(0, 0, 255));
    dc.TextOut(0, 0, "Kill");
    int mixed = 0;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const std::uint32_t p = s.Pixel(x, y);
            const std::uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            EXPECT_EQ(g, 0u);
            // Green stays 0 and red plus blue stays 255, so each pixel is a proportional mix;
            // `mixed` counts the edge pixels where both show.
            EXPECT_EQ(r + b, 255u) << "red and blue in proportion, within rounding";
            mixed += r != 0 && b != 0;
        }
    }
    EXPECT_GT(mixed, 0);
}

TEST(DrawText, DrawsNothingOutsideTheDrawingArea)
{
    // A control's area inside a larger window surface, with text reaching past each side.
    gdi::Surface s(60, 40, kWhite);
    // The drawing area starts at (20,10) and is 25 × 15, so all ink must fall within 20..45 across
    // and 10..25 down.
    CDC dc(s, {20, 10}, 25, 15);
    dc.TextOut(-8, -4, "Wide text here");
    dc.TextOut(10, 8, "WWWWWWWW");
    RECT rect{-100, -100, 100, 100};
    dc.DrawText("Centred and far too long for the area", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Text placed near the int limits must put nothing inside the area.
    dc.TextOut(-2000000000, 2000000000, "far away");
    const RECT ink = Inked(s, kWhite);
    EXPECT_FALSE(gdi::IsEmpty(ink));
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 45);
    EXPECT_LE(ink.bottom, 25);
}

TEST(DrawText, ClipsToItsRectangleUnlessNoClip)
{
    const RECT rect{40, 10, 60, 30};
    // "Engine Kill" is wider than the 20-pixel rectangle, so its ink stays inside only when
    // clipping is on.
    for (UINT noclip : {0u, DT_NOCLIP}) {
        gdi::Surface s(100, 40, kWhite);
        CDC dc(s);
        RECT r = rect;
        dc.DrawText("Engine Kill", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | noclip);
        const RECT ink = Inked(s, kWhite);
        const bool inside = ink.left >= rect.left && ink.right <= rect.right && ink.top >= rect.top &&
                            ink.bottom <= rect.bottom;
        EXPECT_EQ(inside, noclip == 0);
    }
}

TEST(DrawText, IsRecordedAsOneTextEntryAndTextOutAsDrawTextInItsCell)
{
    gdi::Surface s(100, 40);
    CDC dc(s);
    std::vector<gdi::DrawCall> log;
    dc.Record(&log);
    dc.SetTextColor(RGB(1, 2, 3));
    RECT r{1, 2, 90, 30};
    dc.DrawText("&OK", r, DT_CENTER | DT_SINGLELINE);
    RECT measured = r;
    dc.DrawText("&OK", measured, DT_CALCRECT);
    dc.TextOut(5, 6, "a&b");

    const int w = Dialog().TextWidth("a&b");
    // The DT_CALCRECT call records nothing. TextOut is logged as a Text entry whose rectangle is
    // its one-line cell, 13 high and as wide as the text, with DT_SINGLELINE | DT_NOPREFIX |
    // DT_NOCLIP, so its "&" is shown as written.
    const std::vector<gdi::DrawCall> expected{
        {.op = gdi::DrawOp::Text, .rect = {1, 2, 90, 30}, .color = RGB(1, 2, 3),
         .pen = RGB(0, 0, 0), .brush = RGB(255, 255, 255), .text = "&OK", .format = DT_CENTER | DT_SINGLELINE},
        {.op = gdi::DrawOp::Text, .rect = {5, 6, 5 + w, 19}, .color = RGB(1, 2, 3),
         .pen = RGB(0, 0, 0), .brush = RGB(255, 255, 255), .text = "a&b",
         .format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP},
    };
    EXPECT_EQ(log, expected);
    // The format prints in hex: DT_CENTER | DT_SINGLELINE is 0x21.
    EXPECT_EQ(gdi::ToString(log[0]),
              "Text \"&OK\" (1,2)-(90,30) format 0x21 RGB(1,2,3) | pen RGB(0,0,0) brush RGB(255,255,255)");
}

// Drawn OPAQUE, a line is copied finished rather than blended: every pixel must be what painting
// each line's cell in the background colour and blending the text over it gives.
TEST(DrawText, OpaqueIsTheBlendOverCellsPaintedInTheBackgroundColour)
{
    const gdi::FontLoad big = gdi::Font::Open(22, true);
    ASSERT_TRUE(big.font) << big.error;
    const gdi::FontLoad odd = gdi::Font::Open(17);
    ASSERT_TRUE(odd.font) << odd.error;
    const COLORREF face = RGB(192, 192, 192);
    const COLORREF black = RGB(0, 0, 0);
    const std::string wrapped = "Engine size: drag the slider to set how strongly it shakes.";
    // The context's area is (10,8) to (110,48) in a 120 × 56 surface unless an origin pushes it
    // off the surface.
    const struct {
        const gdi::Font* font;
        std::string text;
        COLORREF color;
        COLORREF background;
        RECT rect;
        UINT format;
        POINT origin;
    } cases[] = {
        {&Dialog(), "Y = 92", black, face, {2, 3, 98, 20}, DT_LEFT, {10, 8}},
        {&Dialog(), "Period = 5, Freq = 185", RGB(255, 255, 255), RGB(0, 0, 128), {0, 0, 100, 40}, DT_CENTER, {10, 8}},
        {&Dialog(), "Period = 5, Freq = 185", RGB(200, 30, 90), RGB(20, 240, 60), {0, 0, 100, 40}, DT_RIGHT, {10, 8}},
        {&Dialog(), "", black, face, {0, 0, 100, 40}, DT_LEFT, {10, 8}},
        {&Dialog(), wrapped, black, face, {4, 0, 94, 40}, DT_WORDBREAK, {10, 8}},
        {&Dialog(), "a\n\nb &mnemonic", black, face, {4, 0, 94, 40}, DT_LEFT, {10, 8}},
        // Clipped by the drawing area at each edge.
        {&Dialog(), "Left edge", black, face, {-20, 5, 80, 20}, DT_NOCLIP, {10, 8}},
        {&Dialog(), "Top edge", black, face, {5, -6, 80, 20}, DT_NOCLIP, {10, 8}},
        {&Dialog(), "Right edge", black, face, {60, 5, 160, 20}, DT_NOCLIP, {10, 8}},
        {&Dialog(), "Bottom edge", black, face, {5, 34, 80, 60}, DT_NOCLIP, {10, 8}},
        {&Dialog(), "Off the surface", black, face, {0, 0, 100, 40}, DT_NOCLIP, {-30, -7}},
        // Clipped by the text's own rectangle, through the glyphs.
        {&Dialog(), "Right cut", black, face, {5, 5, 30, 30}, DT_SINGLELINE, {10, 8}},
        {&Dialog(), "Left cut", black, face, {5, 5, 30, 30}, DT_SINGLELINE | DT_RIGHT, {10, 8}},
        {&Dialog(), "Top cut", black, face, {5, 5, 80, 12}, DT_SINGLELINE | DT_BOTTOM, {10, 8}},
        {&Dialog(), "Bottom cut", black, face, {5, 5, 80, 12}, DT_SINGLELINE, {10, 8}},
        // The fonts of the scaled dialog.
        {big.font.get(), wrapped, black, face, {0, 0, 100, 40}, DT_WORDBREAK, {10, 8}},
        {odd.font.get(), "Y = 92 &Kill", RGB(128, 128, 128), RGB(255, 255, 255), {0, 0, 100, 40}, DT_WORDBREAK, {10, 8}},
    };
    // A position-dependent pattern, so any pixel written where it should not be shows up as a
    // mismatch.
    const auto patterned = [] {
        gdi::Surface s(120, 56);
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                s.Row(y)[x] = static_cast<std::uint32_t>(x * 0x030507 + y * 0x0B0D11) & 0xFFFFFF;
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " format " + std::to_string(c.format));
        gdi::Surface expected = patterned();
        CDC reference(expected, c.origin, 100, 40);
        reference.SelectFont(c.font);
        // Under DT_NOCLIP the cells are limited only by the drawing area, through this box being
        // far larger than it.
        const RECT box = (c.format & DT_NOCLIP) ? RECT{-1000, -1000, 1000, 1000} : c.rect;
        // The reference paints each line's cell (its width by the font's height) in the background
        // colour, then blends the text over it transparently.
        for (const gdi::TextLine& line : gdi::LayoutText(*c.font, c.text, c.rect, c.format).lines) {
            const RECT cell{line.origin.x, line.origin.y, line.origin.x + line.width,
                            line.origin.y + c.font->Height()};
            const RECT painted = gdi::Intersection(cell, box);
            if (!gdi::IsEmpty(painted))
                reference.FillSolidRect(painted, c.background);
        }
        reference.SetTextColor(c.color);
        RECT r = c.rect;
        const int height = reference.DrawText(c.text, r, c.format);

        gdi::Surface actual = patterned();
        CDC dc(actual, c.origin, 100, 40);
        dc.SelectFont(c.font);
        dc.SetTextColor(c.color);
        // Defaults are TRANSPARENT and a white background, returned as the previous values.
        EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
        EXPECT_EQ(dc.SetBkColor(c.background), RGB(255, 255, 255));
        r = c.rect;
        // Opaque drawing must return the same height and leave every pixel equal to the
        // reference's.
        EXPECT_EQ(dc.DrawText(c.text, r, c.format), height);
        for (int y = 0; y < actual.Height(); ++y)
            for (int x = 0; x < actual.Width(); ++x)
                ASSERT_EQ(actual.Pixel(x, y), expected.Pixel(x, y)) << "at " << x << "," << y;
    }
}

TEST(DrawText, UsesTheSelectedFont)
{
    const gdi::FontLoad big = gdi::Font::Open(20);
    ASSERT_TRUE(big.font) << big.error;
    gdi::Surface s(10, 10);
    CDC dc(s);
    EXPECT_EQ(&dc.GetFont(), &Dialog());
    // SelectFont returns the previous font, and selecting null brings back the dialog font.
    EXPECT_EQ(dc.SelectFont(big.font.get()), &Dialog());
    RECT r{0, 0, 0, 0};
    // Measuring "x" returns the selected font's height, not the dialog font's.
    EXPECT_EQ(dc.DrawText("x", r, DT_CALCRECT), big.font->Height());
    EXPECT_EQ(dc.SelectFont(nullptr), big.font.get());
    EXPECT_EQ(&dc.GetFont(), &Dialog());
}

}  // namespace
