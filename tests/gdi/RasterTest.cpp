/*
 * Tests the software drawing context pixel by pixel. Surfaces must resize and copy, and colours
 * must convert between COLORREF and pixel order. Each CDC operation is checked for its exact
 * output, for clipping to the DC's area and surface, and for reporting every pixel it changes.
 * Most results are compared as text through Picture and kLegend, so a colour outside the legend
 * shows as '?'.
 */
#include "Picture.h"
#include "gdi/CDC.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

using gdi::test::Picture;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
// 'k' is black, the colour lines take when no pen has been selected, as in the LineTo tests that
// select none.
const std::map<COLORREF, char> kLegend{{kWhite, '.'}, {kInk, '#'}, {kRed, 'o'}, {RGB(0, 0, 0), 'k'}};

gdi::Surface White(int w, int h)
{
    return gdi::Surface(w, h, gdi::PixelFromColor(kWhite));
}

TEST(Surface, ResizeKeepsTheTopLeftAndFillsTheRest)
{
    // Resize(3, 1, 7) on a 2x2 surface of 1s keeps row 0's two pixels, drops row 1 and fills the
    // new third column with 7.
    gdi::Surface s(2, 2, 1);
    s.Resize(3, 1, 7);
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(s.Height(), 1);
    EXPECT_EQ(s.Pixel(0, 0), 1u);
    EXPECT_EQ(s.Pixel(1, 0), 1u);
    EXPECT_EQ(s.Pixel(2, 0), 7u);
    s.Fill(9);
    EXPECT_EQ(s.Pixel(2, 0), 9u);
}

TEST(Surface, AWindowSizedPictureGrowsShrinksAndCopiesLikeASmallOne)
{
    // A window's picture is kept in memory of its own, a small one where small blocks are: the
    // pixels cross from one to the other intact, both ways, and a copy is a copy.
    gdi::Surface s(4, 4, 3);
    s.Row(3)[3] = 5;
    s.Resize(600, 400, 7);
    EXPECT_EQ(s.Pixel(3, 3), 5u);
    EXPECT_EQ(s.Pixel(599, 399), 7u);
    s.Row(2)[500] = 8;
    // The copy must own its pixels: writing 9 into the original afterwards leaves the copy's 8.
    gdi::Surface copy = s;
    s.Row(2)[500] = 9;
    EXPECT_EQ(copy.Pixel(500, 2), 8u);
    // Resize with no fill value shrinks to 501x3 and keeps both the far pixel and the 3s of the
    // original 4x4 area.
    copy.Resize(501, 3);
    EXPECT_EQ(copy.Pixel(500, 2), 8u);
    EXPECT_EQ(copy.Pixel(3, 0), 3u);
    s = std::move(copy);
    EXPECT_EQ(s.Width(), 501);
    EXPECT_EQ(s.Pixel(500, 2), 8u);
}

TEST(Color, SurfacePixelsAreRedGreenBlueFromHighToLow)
{
    // RGB puts red in the low byte while surface pixels put it in the high byte; PixelFromColor
    // and ColorFromPixel swap between the two and undo each other.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(gdi::PixelFromColor(RGB(0x12, 0x34, 0x56)), 0x123456u);
    EXPECT_EQ(gdi::ColorFromPixel(0x123456), RGB(0x12, 0x34, 0x56));
}

struct FillCase {
    const char* name;
    RECT rect;
    const char* picture;
};

TEST(FillSolidRect, CoversLeftAndTopButNotRightAndBottom)
{
    // Right and bottom edges are exclusive: {1,1,4,3} fills columns 1..3 and rows 1..2. Swapped
    // corners are put in order, a zero width fills nothing, and rectangles past the surface are
    // cut to it, even one from INT_MIN to INT_MAX whose width does not fit in an int.
    const FillCase cases[] = {
        {"inside", {1, 1, 4, 3}, ".....\n.###.\n.###.\n.....\n"},
        {"swapped corners", {4, 3, 1, 1}, ".....\n.###.\n.###.\n.....\n"},
        {"one pixel", {2, 2, 3, 3}, ".....\n.....\n..#..\n.....\n"},
        {"empty width", {2, 0, 2, 4}, ".....\n.....\n.....\n.....\n"},
        {"over the edges", {-3, -3, 2, 9}, "##...\n##...\n##...\n##...\n"},
        {"everything", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, "#####\n#####\n#####\n#####\n"},
    };
    for (const FillCase& c : cases) {
        gdi::Surface s = White(5, 4);
        CDC(s).FillSolidRect(c.rect, kInk);
        EXPECT_EQ(Picture(s, kLegend), c.picture) << c.name;
    }

    gdi::Surface s = White(5, 4);
    CDC(s).FillSolidRect(1, 2, 2, 5, kInk);  // x, y, width, height
    // Columns 1..2 and rows 2..6, cut to the surface's four rows, leave two painted rows.
    EXPECT_EQ(Picture(s, kLegend), ".....\n.....\n.##..\n.##..\n");
}

TEST(CDC, DrawsThroughItsOriginAndWithinItsArea)
{
    gdi::Surface s = White(7, 5);
    // The DC's (0,0) is surface pixel (2,1), and it may draw only on the 3x2 area from there. So
    // the huge fill covers just columns 2..4 of rows 1..2, and SetPixel(0,0) marks the area's
    // first pixel.
    CDC dc(s, {2, 1}, 3, 2);
    dc.FillSolidRect(-1000, -1000, 2000, 2000, kInk);
    dc.SetPixel(0, 0, kRed);
    EXPECT_EQ(Picture(s, kLegend), ".......\n..o##..\n..###..\n.......\n.......\n");
}

TEST(CDC, AnAreaReachingBeyondTheSurfaceIsCutToIt)
{
    gdi::Surface s = White(4, 3);
    // The area starts two columns left of the surface, so only surface columns 0..3 and rows 1..2
    // remain. The fill's DC columns 0..2 leave only surface (0,1), and DC (5,1) lands at surface
    // (3,2).
    CDC dc(s, {-2, 1}, 100, 100);
    dc.FillSolidRect(0, 0, 3, 1, kInk);
    dc.SetPixel(5, 1, kRed);
    EXPECT_EQ(Picture(s, kLegend), "....\n#...\n...o\n");
}

// Every operation, with coordinates far out, through an area in the middle of the surface.
TEST(CDC, NothingOutsideTheAreaIsEverWritten)
{
    // The sentinel is none of the colours drawn, so any pixel changed outside the 5x4 area at
    // (3,2) shows as a mismatch.
    constexpr std::uint32_t kSentinel = 0x123456;
    gdi::Surface s(12, 10, kSentinel);
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kInk);
    {
        CDC dc(s, {3, 2}, 5, 4);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.FillSolidRect(-100000, -100000, 200000, 200000, kWhite);
        // Pies with corners at plus or minus 100000 exercise clipping of far ellipses and rays;
        // the third has its two points coinciding.
        dc.Pie(-100000, -100000, 100000, 100000, 100000, 0, -100000, 1);
        dc.Pie(-3, -3, 9, 8, 9, -3, -3, 9);
        dc.Pie(-100000, -100000, 100000, 100000, 5, 5, 5, 5);
        dc.MoveTo(-100000, -99999);
        dc.LineTo(100000, 100001);
        dc.LineTo(-5, 100000);
        dc.Rectangle(-1, -1, 6, 5);
        dc.Rectangle(-100000, -100000, 100000, 100000);
        for (int y = -2; y < 7; ++y)
            for (int x = -2; x < 8; ++x)
                dc.SetPixel(x, y, kRed);
        // Fully opaque 9x8 icons, one covering the whole area and one reaching out from its
        // bottom-right pixel, check that blended pixels are clipped too.
        gdi::Icon icon{9, 8, std::vector<std::uint32_t>(72, 0xFF00FF00)};
        dc.DrawIcon(-2, -3, icon);
        dc.DrawIcon(4, 3, icon);
        dc.SelectStockObject(BLACK_PEN);
        dc.SelectStockObject(WHITE_BRUSH);
    }
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const bool inArea = x >= 3 && x < 8 && y >= 2 && y < 6;
            if (!inArea) {
                EXPECT_EQ(s.Pixel(x, y), kSentinel) << x << "," << y;
            }
        }
    }
}

struct LineCase {
    const char* name;
    POINT from;
    POINT to;
    const char* picture;
};

TEST(LineTo, DrawsUpToButNotIncludingTheEnd)
{
    // The end point is never drawn, so a line of no length draws nothing. The shallow line from
    // (0,0) to (4,2) fills (0,0), (1,1), (2,1) and (3,2).
    const LineCase cases[] = {
        {"right", {0, 1}, {4, 1}, ".....\n####.\n.....\n"},
        {"left", {4, 1}, {0, 1}, ".....\n.####\n.....\n"},
        {"down", {2, 0}, {2, 3}, "..#..\n..#..\n..#..\n"},
        {"shallow", {0, 0}, {4, 2}, "#....\n.##..\n...#.\n"},
        {"diagonal", {4, 0}, {1, 3}, "....#\n...#.\n..#..\n"},
        {"no length", {2, 1}, {2, 1}, ".....\n.....\n.....\n"},
    };
    for (const LineCase& c : cases) {
        gdi::Surface s = White(5, 3);
        CDC dc(s);
        CPen pen(PS_SOLID, 1, kInk);
        dc.SelectObject(&pen);
        dc.MoveTo(c.from);
        dc.LineTo(c.to);
        EXPECT_EQ(Picture(s, kLegend), c.picture) << c.name;
        dc.SelectStockObject(BLACK_PEN);
    }
}

TEST(LineTo, ContinuesFromWhereTheLastLineEnded)
{
    gdi::Surface s = White(4, 4);
    CDC dc(s);
    EXPECT_EQ(dc.MoveTo(0, 0).x, 0);
    dc.LineTo(3, 0);
    dc.LineTo(3, 3);
    // MoveTo returns the position before the move: the last LineTo's end (3,3), whose pixel stays
    // white because ends are excluded.
    const POINT at = dc.MoveTo(0, 0);
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 3);
    EXPECT_EQ(Picture(s, kLegend), "kkkk\n...k\n...k\n....\n");
}

TEST(LineTo, AFarLineIsClippedBeforeItIsWalked)
{
    gdi::Surface s = White(4, 4);
    CDC dc(s);
    // The endpoints are 100000000 away, yet the diagonal through the 4x4 surface must come out as
    // exactly its four pixels.
    dc.MoveTo(-100000000, -100000000);
    EXPECT_TRUE(dc.LineTo(100000000, 100000000));
    EXPECT_EQ(Picture(s, kLegend), "k...\n.k..\n..k.\n...k\n");

    dc.MoveTo(0, 0);
    EXPECT_FALSE(dc.LineTo(INT_MAX, 3)) << "beyond the 27-bit range draws nothing";
}

TEST(Rectangle, OutlinesWithThePenAndFillsWithTheBrush)
{
    gdi::Surface s = White(6, 5);
    CDC dc(s);
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kInk);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    // Rectangle(0,0,5,4) outlines columns 0..4 and rows 0..3, leaving column 5 and row 4 white.
    dc.Rectangle(0, 0, 5, 4);
    EXPECT_EQ(Picture(s, kLegend), "ooooo.\no###o.\no###o.\nooooo.\n......\n");

    s.Fill(gdi::PixelFromColor(kWhite));
    // With the null brush only the outline is drawn. Then, with the null pen and the brush
    // selected again, the 1x2 rectangle at column 5 is filled with no outline.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(1, 1, 4, 5);
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(&brush);
    dc.Rectangle(5, 0, 6, 2);
    EXPECT_EQ(Picture(s, kLegend), ".....#\n.ooo.#\n.o.o..\n.o.o..\n.ooo..\n");
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
}

TEST(DrawIcon, BlendsByAlphaAndClips)
{
    gdi::Surface s(3, 2, 0x000000);
    CDC dc(s);
    // Each icon pixel holds alpha in the top byte, then red, green and blue: opaque red, clear,
    // half-opaque white and opaque green.
    const gdi::Icon icon{2, 2, {0xFFFF0000, 0x00FF0000, 0x80FFFFFF, 0xFF00FF00}};
    dc.DrawIcon(1, 0, icon);
    dc.DrawIcon(-1, -1, icon);  // only its bottom-right pixel lands, on (0,0)
    EXPECT_EQ(s.Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(s.Pixel(1, 0), 0xFF0000u);
    EXPECT_EQ(s.Pixel(2, 0), 0x000000u) << "alpha 0 leaves the surface";
    // (255*128 + 127) / 255 = 128, so each channel becomes 0x80.
    EXPECT_EQ(s.Pixel(1, 1), 0x808080u) << "alpha 128 over black";
    EXPECT_EQ(s.Pixel(2, 1), 0x00FF00u);
    EXPECT_EQ(s.Pixel(0, 1), 0x000000u);
}

// Clear and solid pixels skip the arithmetic; every alpha must still land where the rounding rule
// puts it.
TEST(DrawIcon, BlendsEveryAlphaByOneRoundingRule)
{
    // Four backgrounds, each under an icon whose 256 pixels take every alpha over the same colour.
    for (const std::uint32_t under : {0x000000u, 0xFFFFFFu, 0xC0C0C0u, 0x13A57Eu}) {
        gdi::Icon icon{256, 1, {}};
        for (std::uint32_t a = 0; a < 256; ++a)
            icon.argb.push_back(a << 24 | 0xF08010u);
        gdi::Surface s(256, 1, under);
        CDC dc(s);
        dc.DrawIcon(0, 0, icon);
        for (std::uint32_t a = 0; a < 256; ++a) {
            std::uint32_t want = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t c = (0xF08010u >> shift) & 0xFF;
                const std::uint32_t d = (under >> shift) & 0xFF;
                // Each channel rounds to nearest: alpha 128 of 0xF0 over 0x00 gives (240*128 +
                // 127) / 255 = 120.
                want |= (c * a + d * (255 - a) + 127) / 255 << shift;
            }
            EXPECT_EQ(s.Pixel(static_cast<int>(a), 0), want) << "alpha " << a << " over " << std::hex << under;
            // BlendPixel must agree with what DrawIcon wrote for every alpha, the solid and clear
            // ones included.
            EXPECT_EQ(gdi::BlendPixel(under, icon.argb[a]), want);
        }
    }
}

}  // namespace

// Every pixel a drawing call changes lies in what the DC says it touched: a window shows only
// that part again, so a pixel outside it would stay stale on screen.
TEST(CDC, TouchedHoldsEveryChangedPixel)
{
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kInk);
    const gdi::Icon dot{3, 2, std::vector<std::uint32_t>(6, 0xFF00FF00)};
    // Each case draws through a DC limited to part of the surface, including fills and pies that
    // reach past that area, icons and text.
    const struct {
        const char* name;
        std::function<void(CDC&)> draw;
    } cases[] = {
        {"fill", [](CDC& dc) { dc.FillSolidRect(RECT{3, 4, 9, 7}, kInk); }},
        {"fill beyond the area", [](CDC& dc) { dc.FillSolidRect(RECT{-5, -5, 100, 3}, kInk); }},
        {"pie", [](CDC& dc) { dc.Pie(RECT{2, 2, 21, 15}, POINT{21, 8}, POINT{2, 8}); }},
        {"whole ellipse", [](CDC& dc) { dc.Pie(RECT{1, 3, 12, 14}, POINT{12, 8}, POINT{12, 8}); }},
        {"pie cut by the area", [](CDC& dc) { dc.Pie(RECT{-10, -10, 30, 30}, POINT{30, 10}, POINT{-10, 10}); }},
        {"line", [](CDC& dc) { dc.MoveTo(20, 2); dc.LineTo(3, 17); }},
        {"rectangle", [](CDC& dc) { dc.Rectangle(4, 5, 14, 9); }},
        {"pixel", [](CDC& dc) { dc.SetPixel(6, 6, kRed); }},
        {"icon", [&dot](CDC& dc) { dc.DrawIcon(10, 12, dot); }},
        {"text", [](CDC& dc) { dc.TextOut(2, 3, "Freq = 185"); }},
        {"opaque text", [](CDC& dc) {
             dc.SetBkMode(OPAQUE);
             RECT r{1, 1, 30, 18};
             dc.DrawText("Y = 92", r, DT_LEFT);
         }},
        {"text left unclipped", [](CDC& dc) {
             // With DT_NOCLIP the text may run past the 5x5 rectangle, and Touched must still hold
             // every pixel it reaches.
             RECT r{0, 0, 5, 5};
             dc.DrawText("Period = 5", r, DT_NOCLIP);
         }},
    };
    for (const auto& c : cases) {
        gdi::Surface before(60, 40, gdi::PixelFromColor(kWhite));
        for (int y = 0; y < before.Height(); y += 2)
            before.Row(y)[y % before.Width()] = gdi::PixelFromColor(RGB(1, 2, 3));  // not all one colour
        gdi::Surface after = before;
        RECT touched;
        {
            // The area spans surface columns 7..38 and rows 5..26, which bounds what Touched may
            // report.
            CDC dc(after, POINT{7, 5}, 32, 22);
            dc.SelectObject(&pen);
            dc.SelectObject(&brush);
            c.draw(dc);
            // Touched is in surface coordinates, since the loop below compares surface pixel
            // positions to it directly.
            touched = dc.Touched();
            dc.SelectStockObject(BLACK_PEN);
            dc.SelectStockObject(WHITE_BRUSH);
        }
        int changed = 0;
        for (int y = 0; y < after.Height(); ++y)
            for (int x = 0; x < after.Width(); ++x)
                if (after.Pixel(x, y) != before.Pixel(x, y)) {
                    ++changed;
                    EXPECT_TRUE(x >= touched.left && x < touched.right && y >= touched.top && y < touched.bottom)
                        << c.name << ": (" << x << "," << y << ") changed outside (" << touched.left << ","
                        << touched.top << ")-(" << touched.right << "," << touched.bottom << ")";
                }
        // Every case must change something, or the containment check would pass with nothing to
        // check.
        EXPECT_GT(changed, 0) << c.name;
        // Within the DC's area, and not much more than what changed.
        EXPECT_TRUE(touched.left >= 7 && touched.top >= 5 && touched.right <= 39 && touched.bottom <= 27) << c.name;
    }
    gdi::Surface untouched = White(10, 10);
    CDC idle(untouched);
    // A DC that has drawn nothing reports an empty rectangle.
    EXPECT_TRUE(gdi::IsEmpty(idle.Touched()));
}
