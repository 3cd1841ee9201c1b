/*
 * Checks the look's edges, frames, focus rectangles, buttons, static text and icon by drawing them
 * on small surfaces filled with red and reading the pixels back. Small drawings are compared whole
 * as character pictures through kLegend, so a pixel the code leaves alone shows as '.'. Larger
 * drawings are judged by counting pixels in regions, and text is judged by brightness because
 * anti-aliasing seldom gives the exact colour. Each test makes its own surface and context, so
 * nothing passes from one test to the next.
 */
#include "../gdi/Picture.h"

#include "afx/look/Button.h"
#include "afx/look/Edges.h"
#include "afx/look/Icons.h"
#include "afx/look/Label.h"
#include "afx/look/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// W highlight, l light, f face, s shadow, # dark shadow, . untouched (red).
const std::map<COLORREF, char> kLegend{
    {look::Highlight(), 'W'}, {look::Light(), 'l'}, {look::Face(), 'f'},
    {look::Shadow(), 's'},    {look::DarkShadow(), '#'}, {RGB(255, 0, 0), '.'},
};
// The fill value for every surface here, which kLegend reads as '.', so any pixel a drawing skips
// stands out.
constexpr std::uint32_t kRed = 0xFF0000;

// On a 6 × 6 rectangle each edge takes two rings: highlight then light at top and left and shadow
// then dark shadow at bottom and right when raised, reversed when sunken, leaving a 2 × 2 middle
// untouched.
TEST(Edges, RaisedAndSunkenEdgesAreTwoPixelsOfLightAndShade)
{
    const struct {
        bool sunken;
        const char* picture;
    } cases[] = {
        {false,
         "WWWWW#\n"
         "Wllls#\n"
         "Wl..s#\n"
         "Wl..s#\n"
         "Wssss#\n"
         "######\n"},
        {true,
         "sssssW\n"
         "s###lW\n"
         "s#..lW\n"
         "s#..lW\n"
         "sllllW\n"
         "WWWWWW\n"},
    };
    for (const auto& c : cases) {
        gdi::Surface s(6, 6, kRed);
        CDC dc(s);
        // Both functions return the rectangle inside their edge: 6 − 2 − 2 leaves 2 × 2 at
        // (2,2)–(4,4), the same place as the '..' middle of each picture.
        const RECT inner = c.sunken ? look::DrawSunkenEdge(dc, {0, 0, 6, 6}) : look::DrawRaisedEdge(dc, {0, 0, 6, 6});
        EXPECT_EQ(gdi::test::Picture(s, kLegend), c.picture);
        EXPECT_EQ(inner.left, 2);
        EXPECT_EQ(inner.top, 2);
        EXPECT_EQ(inner.right, 4);
        EXPECT_EQ(inner.bottom, 4);
    }
}

// The black frame is a one-pixel ring. The focus rectangle dots every other pixel from the corner:
// across 7 columns x = 0, 2, 4, 6, and down 5 rows y = 0, 2, 4, so rows 1 and 3 show nothing but
// the side dots on row 2.
TEST(Edges, BlackFrameAndFocusRectangleLeaveTheInsideAlone)
{
    gdi::Surface s(7, 5, kRed);
    CDC dc(s);
    look::DrawBlackFrame(dc, {0, 0, 7, 5});
    EXPECT_EQ(gdi::test::Picture(s, kLegend),
              "#######\n"
              "#.....#\n"
              "#.....#\n"
              "#.....#\n"
              "#######\n");

    // Refilling with red lets the next drawing be judged alone on the same context.
    s.Fill(kRed);
    look::DrawFocusRect(dc, {0, 0, 7, 5});
    EXPECT_EQ(gdi::test::Picture(s, kLegend),
              "#.#.#.#\n"
              ".......\n"
              "#.....#\n"
              ".......\n"
              "#.#.#.#\n");

    s.Fill(kRed);
    // A rectangle one column wide still gets its dots on alternate rows, (2,1) and (2,3), and the
    // empty one adds nothing even though its bottom of 9 runs past the surface's 5 rows.
    look::DrawFocusRect(dc, {2, 1, 3, 4});  // one column
    look::DrawFocusRect(dc, {4, 2, 4, 9});  // empty
    EXPECT_EQ(gdi::test::Picture(s, kLegend),
              ".......\n"
              "..#....\n"
              ".......\n"
              "..#....\n"
              ".......\n");
}

// Counts the pixels of r that match, over the half-open rows top..bottom−1 and columns
// left..right−1; an empty or inverted rectangle counts 0.
template <class Match>
int CountIf(const gdi::Surface& s, const RECT& r, Match match)
{
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            n += match(s.Pixel(x, y));
    return n;
}

int Count(const gdi::Surface& s, const RECT& r, COLORREF c)
{
    // Compares as COLORREF through ColorFromPixel, so callers can pass RGB values rather than
    // packed pixels.
    return CountIf(s, r, [&](std::uint32_t p) { return gdi::ColorFromPixel(p) == c; });
}

// Anti-aliased text is seldom exactly its colour: judge pixels by their brightest channel.
int Brightest(std::uint32_t p)
{
    // Example: 0x405060 gives max(0x40, 0x50, 0x60) = 96, which Dark does not count.
    return std::max({p >> 16, (p >> 8) & 0xFF, p & 0xFF});
}

bool Dark(std::uint32_t p) { return Brightest(p) < 80; }

// For each state, checks three edge pixels, that no red is left, whether a black focus dot sits at
// the inset, and how the text is inked. A default button gains an outer dark outline, which pushes
// its raised edge and focus dot one pixel further in, so its inset is 4 rather than 3.
TEST(Button, EachStateHasItsBorderFocusAndText)
{
    const RECT rect{0, 0, 75, 23};
    const RECT textArea{8, 6, 67, 17};
    const struct {
        look::ButtonLook look;
        COLORREF topLeft, nextIn, bottomRight;
        bool dotted;  // focus rectangle 3 pixels inside the edge
        int dotInset;
    } cases[] = {
        {{.text = "&Ignition"}, look::Highlight(), look::Light(), look::DarkShadow(), false, 3},
        {{.text = "OK", .isDefault = true, .focused = true}, look::DarkShadow(), look::Highlight(),
         look::DarkShadow(), true, 4},
        {{.text = "OK", .focused = true}, look::Highlight(), look::Light(), look::DarkShadow(), true, 3},
        {{.text = "&Pressed", .pressed = true}, look::Shadow(), look::DarkShadow(), look::Highlight(), false, 3},
        {{.text = "Engine &Kill", .enabled = false}, look::Highlight(), look::Light(), look::DarkShadow(), false, 3},
    };
    for (const auto& c : cases) {
        gdi::Surface s(75, 23, kRed);
        CDC dc(s);
        // An unusual text colour, checked at the end, shows whether DrawButton puts back the
        // colour it found.
        dc.SetTextColor(RGB(1, 2, 3));
        look::DrawButton(dc, rect, c.look);
        const auto at = [&](int x, int y) { return gdi::ColorFromPixel(s.Pixel(x, y)); };
        EXPECT_EQ(at(0, 0), c.topLeft) << c.look.text;
        EXPECT_EQ(at(1, 1), c.nextIn) << c.look.text;
        EXPECT_EQ(at(74, 22), c.bottomRight) << c.look.text;
        EXPECT_EQ(Count(s, rect, RGB(255, 0, 0)), 0) << "covers its whole rectangle";
        const int d = c.dotInset;
        // The dot is black only when focused; the next pixel is face in every case, as the gap
        // between dots or as plain face where there is no focus rectangle.
        EXPECT_EQ(at(d, d) == RGB(0, 0, 0), c.dotted) << c.look.text;
        EXPECT_EQ(at(d + 1, d), look::Face()) << c.look.text;

        // Within the text area, enabled text must have more than 10 dark pixels and none above
        // 230. Disabled text must have no dark pixels, more than 10 grey ones (brightest channel
        // 80–149) and more than 5 above 230 from its embossed copy.
        const int dark = CountIf(s, textArea, Dark);
        const int grey = CountIf(s, textArea, [](std::uint32_t p) { return Brightest(p) >= 80 && Brightest(p) < 150; });
        const int white = CountIf(s, textArea, [](std::uint32_t p) { return Brightest(p) > 230; });
        if (c.look.enabled) {
            EXPECT_GT(dark, 10) << c.look.text;
            EXPECT_EQ(white, 0) << c.look.text;
        } else {
            EXPECT_EQ(dark, 0) << c.look.text;
            EXPECT_GT(grey, 10) << c.look.text;
            EXPECT_GT(white, 5) << "embossed";
        }
        EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3)) << "the text colour is left alone";
    }
}

// Finds the first dark pixel in row order inside the two-pixel edge, once raised and once pressed;
// pressing must move it by exactly one pixel each way.
TEST(Button, PressingMovesTheTextDownAndRight)
{
    const auto inked = [](bool pressed) {
        gdi::Surface s(75, 23, kRed);
        CDC dc(s);
        look::DrawButton(dc, {0, 0, 75, 23}, {.text = "OK", .pressed = pressed});
        // {-1, -1} marks "not found", and the loop conditions stop as soon as x is set.
        POINT first{-1, -1};
        for (int y = 2; y < 21 && first.x < 0; ++y)
            for (int x = 2; x < 73 && first.x < 0; ++x)
                if (Dark(s.Pixel(x, y)))
                    first = {x, y};
        return first;
    };
    const POINT up = inked(false);
    const POINT down = inked(true);
    EXPECT_EQ(down.x, up.x + 1);
    EXPECT_EQ(down.y, up.y + 1);
}

// In 100 × 50 the text wraps to exactly two 13-pixel lines: ink in the first three columns of rows
// 0–12, ink in rows 13–25, none below, and no red anywhere.
TEST(StaticText, FillsItsRectangleAndWrapsFromTheTopLeft)
{
    gdi::Surface s(100, 50, kRed);
    CDC dc(s);
    look::DrawStaticText(dc, {0, 0, 100, 50}, "Engine & size of the car", true, true);
    EXPECT_EQ(Count(s, {0, 0, 100, 50}, RGB(255, 0, 0)), 0);
    EXPECT_GT(CountIf(s, {0, 0, 3, 13}, Dark), 0) << "starts at the left";
    EXPECT_GT(CountIf(s, {0, 13, 100, 26}, Dark), 0) << "a second line";
    EXPECT_EQ(CountIf(s, {0, 26, 100, 50}, Dark), 0) << "no third";
}

// A static control draws its text opaque over the face it has just painted: the same pixels as
// the text blended over that face, enabled or disabled, and the context's modes as they were.
TEST(StaticText, IsTheTextBlendedOverTheFace)
{
    for (const bool enabled : {true, false}) {
        const RECT rect{3, 2, 90, 40};
        const std::string text = "&Engine size: drag the slider";
        // The reference is FillFace and then DrawLabel with left, top and word-break flags on a
        // separate surface; DrawStaticText must match it pixel for pixel.
        gdi::Surface expected(100, 50, kRed);
        CDC reference(expected);
        look::FillFace(reference, rect);
        look::DrawLabel(reference, rect, text, DT_LEFT | DT_TOP | DT_WORDBREAK, enabled);

        gdi::Surface actual(100, 50, kRed);
        CDC dc(actual);
        // A background colour set just beforehand must still be there afterwards, and the
        // background mode must read TRANSPARENT.
        dc.SetBkColor(RGB(1, 2, 3));
        look::DrawStaticText(dc, rect, text, false, enabled);
        EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
        EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
        // ASSERT_EQ ends the test at the first differing pixel, so a wrong rendering reports one
        // place rather than thousands, and the remaining enabled case is skipped.
        for (int y = 0; y < actual.Height(); ++y)
            for (int x = 0; x < actual.Width(); ++x)
                ASSERT_EQ(actual.Pixel(x, y), expected.Pixel(x, y)) << "at " << x << "," << y << " enabled " << enabled;
    }
}

// The icon is 32 × 32 ARGB with alpha in the top byte. The four corners and (5,10), beside the
// triangle's slope, are fully transparent. The bar, dot and base are opaque black, and (11,22) is
// opaque yellow. A second call must give the same pixels.
TEST(ExclamationIcon, IsAYellowTriangleWithABlackBorderAndMark)
{
    const gdi::Icon icon = look::ExclamationIcon();
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    for (POINT corner : {POINT{0, 0}, POINT{31, 0}, POINT{0, 31}, POINT{31, 31}, POINT{5, 10}})
        EXPECT_EQ(icon.At(corner.x, corner.y) >> 24, 0u) << corner.x << "," << corner.y;
    EXPECT_EQ(icon.At(16, 14), 0xFF000000u) << "the bar";
    EXPECT_EQ(icon.At(16, 24), 0xFF000000u) << "the dot";
    EXPECT_EQ(icon.At(11, 22), 0xFFFFFF00u) << "yellow inside";
    EXPECT_EQ(icon.At(16, 29), 0xFF000000u) << "the border along the base";
    EXPECT_EQ(icon.argb, look::ExclamationIcon().argb);
}

}  // namespace
