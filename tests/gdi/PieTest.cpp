#include "Picture.h"
#include "gdi/CDC.h"
#include "gdi/Png.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using gdi::test::Picture;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBrush = RGB(0, 0, 255);
constexpr COLORREF kPen = RGB(255, 0, 0);
const std::map<COLORREF, char> kLegend{{kWhite, '.'}, {kBrush, '#'}, {kPen, 'o'}};

// A white surface with one Pie drawn with a red pen and a blue brush (or the given stock ones).
gdi::Surface DrawPie(int w, int h, RECT box, POINT first, POINT second, int stockPen = -1,
                     int stockBrush = -1)
{
    gdi::Surface s(w, h, gdi::PixelFromColor(kWhite));
    CDC dc(s);
    CPen pen(PS_SOLID, 1, kPen);
    CBrush brush(kBrush);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    if (stockPen >= 0)
        dc.SelectStockObject(stockPen);
    if (stockBrush >= 0)
        dc.SelectStockObject(stockBrush);
    dc.Pie(box, first, second);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    return s;
}

bool Painted(const gdi::Surface& s, int x, int y)
{
    return s.Pixel(x, y) != gdi::PixelFromColor(kWhite);
}

COLORREF At(const gdi::Surface& s, int x, int y)
{
    return gdi::ColorFromPixel(s.Pixel(x, y));
}

constexpr RECT kBox11{0, 0, 11, 11};  // a circle centred on pixel (5,5)

const gdi::Surface& FullCircle11()
{
    static const gdi::Surface s = DrawPie(11, 11, kBox11, {10, 5}, {10, 5});
    return s;
}

TEST(Pie, EqualPointsGiveTheWholeEllipseWithOneRadius)
{
    EXPECT_EQ(Picture(FullCircle11(), kLegend),
              "...ooooo...\n"
              "..o#####o..\n"
              ".o#######o.\n"
              "o#########o\n"
              "o#######ooo\n"
              "o####ooo##o\n"
              "o#########o\n"
              "o#########o\n"
              ".o#######o.\n"
              "..o#####o..\n"
              "...ooooo...\n");
}

TEST(Pie, TheEllipseTouchesTheBoxButNotItsRightAndBottomEdges)
{
    const gdi::Surface s = DrawPie(12, 12, {0, 0, 10, 10}, {9, 0}, {9, 0});
    bool left = false, top = false, right = false, bottom = false;
    for (int i = 0; i < 12; ++i) {
        left |= Painted(s, 0, i);
        top |= Painted(s, i, 0);
        right |= Painted(s, 9, i);
        bottom |= Painted(s, i, 9);
        EXPECT_FALSE(Painted(s, 10, i));
        EXPECT_FALSE(Painted(s, i, 10));
    }
    EXPECT_TRUE(left && top && right && bottom);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(Painted(s, x, y), Painted(s, 9 - x, y)) << x << "," << y << " mirrored";
}

// Counter-clockwise on screen: from the right-hand ray up to the top one is the upper right.
// An outline pixel counts by the middle of its lower edge, so the centre row's end pixels lie
// just below the horizontal rays: the upper wedges' radii climb to the row above, the lower
// wedges keep the centre row.
TEST(Pie, QuarterWedges)
{
    const struct {
        const char* name;
        POINT first;
        POINT second;
        const char* picture;
    } cases[] = {
        {"upper right", {10, 5}, {5, 0},
         ".....ooo...\n.....o##o..\n.....o###o.\n.....o####o\n.....o##ooo\n.....ooo...\n"},
        {"upper left", {5, 0}, {0, 5},
         "...ooo.....\n..o##o.....\n.o###o.....\no####o.....\nooo##o.....\n...ooo.....\n"},
        {"lower left", {0, 5}, {5, 10},
         "oooooo.....\no####o.....\no####o.....\n.o###o.....\n..o##o.....\n...ooo.....\n"},
        {"lower right", {5, 10}, {10, 5},
         ".....oooooo\n.....o####o\n.....o####o\n.....o###o.\n.....o##o..\n.....ooo...\n"},
    };
    const std::string blank = "...........\n";
    for (const auto& c : cases) {
        const bool upper = c.name[0] == 'u';
        std::string expected;
        for (int row = 0; row < 5; ++row)
            expected += blank;
        expected = upper ? c.picture + expected : expected + c.picture;
        EXPECT_EQ(Picture(DrawPie(11, 11, kBox11, c.first, c.second), kLegend), expected) << c.name;
    }
}

TEST(Pie, SwappingThePointsDrawsTheRestOfTheEllipse)
{
    const gdi::Surface quarter = DrawPie(11, 11, kBox11, {10, 5}, {5, 0});
    const gdi::Surface rest = DrawPie(11, 11, kBox11, {5, 0}, {10, 5});
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            const bool openQuadrant = x > 5 && y < 5;
            EXPECT_EQ(Painted(rest, x, y), !openQuadrant && Painted(FullCircle11(), x, y))
                << x << "," << y << "\n" << Picture(rest, kLegend);
        }
    }

    // At an angle that is not a multiple of 45 degrees, the two halves meet only along the rays.
    const RECT box{0, 0, 21, 21};
    const POINT a{20, 3}, b{1, 18};
    const gdi::Surface one = DrawPie(21, 21, box, a, b);
    const gdi::Surface other = DrawPie(21, 21, box, b, a);
    const gdi::Surface full = DrawPie(21, 21, box, a, a);
    const auto nearRay = [](int x, int y, POINT p) {
        const double dx = p.x - 10, dy = p.y - 10;
        return std::abs((x - 10) * dy - (y - 10) * dx) / std::hypot(dx, dy) <= 1.0;
    };
    // Like the platform, the two leave a few pixels along the rays to neither.
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const bool either = Painted(one, x, y) || Painted(other, x, y);
            if (either) {
                EXPECT_TRUE(Painted(full, x, y)) << x << "," << y;
            }
            if (Painted(full, x, y) && !either) {
                EXPECT_TRUE(nearRay(x, y, a) || nearRay(x, y, b)) << x << "," << y << " left to neither";
            }
            if (Painted(one, x, y) && Painted(other, x, y)) {
                EXPECT_TRUE(nearRay(x, y, a) || nearRay(x, y, b)) << x << "," << y;
            }
        }
    }
}

// Both rays belong to the wedge, so without a pen the brush covers them too.
TEST(Pie, PenOutlinesAndBrushFills)
{
    struct Case {
        const char* name;
        int stockPen;
        int stockBrush;
        COLORREF outline, inside;
    } const cases[] = {
        {"pen and brush", -1, -1, kPen, kBrush},
        {"null pen", NULL_PEN, -1, kBrush, kBrush},
        {"null brush", -1, NULL_BRUSH, kPen, kWhite},
        {"neither", NULL_PEN, NULL_BRUSH, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        const gdi::Surface s = DrawPie(11, 11, kBox11, {10, 5}, {5, 0}, c.stockPen, c.stockBrush);
        EXPECT_EQ(At(s, 8, 1), c.outline) << c.name << ": arc";
        EXPECT_EQ(At(s, 6, 5), c.outline) << c.name << ": first radius";
        EXPECT_EQ(At(s, 5, 2), c.outline) << c.name << ": second radius";
        EXPECT_EQ(At(s, 7, 3), c.inside) << c.name;
        EXPECT_EQ(At(s, 4, 3), kWhite) << c.name << ": outside the wedge";
    }
}

TEST(Pie, DegenerateRectanglesDrawNothingAndSwappedCornersAreOrdered)
{
    const gdi::Surface blank(11, 11, gdi::PixelFromColor(kWhite));
    for (const RECT box : {RECT{5, 0, 5, 10}, RECT{0, 5, 10, 5}, RECT{3, 3, 3, 3}})
        EXPECT_EQ(Picture(DrawPie(11, 11, box, {0, 0}, {0, 0}), kLegend), Picture(blank, kLegend));

    EXPECT_EQ(Picture(DrawPie(11, 11, {11, 11, 0, 0}, {10, 5}, {10, 5}), kLegend),
              Picture(FullCircle11(), kLegend));

    // A point on the centre gives the ray pointing right.
    EXPECT_EQ(Picture(DrawPie(11, 11, kBox11, {5, 5}, {5, 0}), kLegend),
              Picture(DrawPie(11, 11, kBox11, {10, 5}, {5, 0}), kLegend));
    const gdi::Surface thin = DrawPie(3, 5, {1, 0, 2, 5}, {1, 0}, {1, 0});
    EXPECT_EQ(Picture(thin, kLegend), ".o.\n.o.\n.o.\n.o.\n.o.\n");
}

TEST(Pie, FarCoordinatesAreClippedBeforeTheyAreWalked)
{
    // A circle of radius 100000 centred on the corner between pixels (9,9) and (10,10): its
    // upper-left quadrant covers the surface's top-left quarter, radii from the centre pixel
    // (10,10) on column and row 10.
    gdi::Surface s(20, 20, gdi::PixelFromColor(kWhite));
    {
        CDC dc(s);
        CPen pen(PS_SOLID, 1, kPen);
        CBrush brush(kBrush);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        EXPECT_TRUE(dc.Pie(-99990, -99990, 100010, 100010, 10, -99990, -99990, 10));
        EXPECT_FALSE(dc.Pie(INT_MIN, 0, 10, 10, 0, 0, 0, 0)) << "beyond the 27-bit range";
        dc.SelectStockObject(BLACK_PEN);
        dc.SelectStockObject(WHITE_BRUSH);
    }
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const COLORREF expected = x > 10 || y > 10 ? kWhite : x == 10 || y == 10 ? kPen : kBrush;
            EXPECT_EQ(At(s, x, y), expected) << x << "," << y;
        }
    }
}

// What the tachometer draws: the black field, the red zone (130..180 degrees, on the right),
// the green zone (0..130) and the black hub, in a 280 x 156 client area.
TEST(Pie, GaugeScene)
{
    const COLORREF black = RGB(0, 0, 0), red = RGB(128, 0, 0), green = RGB(0, 128, 0);
    gdi::Surface s(280, 156, 0xFFFFFF);
    {
        CDC dc(s);
        CPen redPen(PS_SOLID, 1, red), greenPen(PS_SOLID, 1, green);
        CBrush redBrush(red), greenBrush(green);
        dc.FillSolidRect(0, 0, 280, 156, black);
        dc.SelectObject(&redBrush);
        dc.SelectObject(&redPen);
        dc.Pie(RECT{10, 21, 270, 281}, POINT{270, 150}, POINT{222, 52});
        dc.SelectObject(&greenBrush);
        dc.SelectObject(&greenPen);
        dc.Pie(RECT{10, 21, 270, 281}, POINT{223, 52}, POINT{10, 150});
        dc.SelectStockObject(BLACK_BRUSH);
        dc.SelectStockObject(BLACK_PEN);
        dc.Pie(RECT{135, 146, 145, 156}, POINT{145, 150}, POINT{135, 150});
    }
    const std::string path = std::string(GDI_TEST_OUTPUT_DIR) + "/gauge-scene.png";
    const gdi::PngWrite written = gdi::WritePng(s, path);
    EXPECT_TRUE(written.ok) << written.error;

    const struct {
        int x, y;
        COLORREF color;
        const char* what;
    } probes[] = {
        {140, 21, green, "top of the rim"},
        {10, 149, green, "left end"},
        {269, 149, red, "right end"},
        {10, 150, black, "below the left end: the radius meets the rim a row higher"},
        {269, 150, black, "below the right end"},
        {40, 100, green, "green zone"},
        {240, 100, red, "red zone"},
        {210, 80, red, "45 degrees from the right"},
        {197, 69, green, "55 degrees from the right"},
        {60, 150, green, "flat side, left"},
        {200, 150, red, "flat side, right"},
        {139, 148, black, "hub"},
        {139, 146, black, "hub top"},
        {3, 3, black, "field"},
        {275, 140, black, "field beside the disc"},
    };
    for (const auto& p : probes)
        EXPECT_EQ(At(s, p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;
    // The radii start from the centre pixel (140,151), on the centre row itself.
    EXPECT_EQ(At(s, 138, 151), green);
    EXPECT_EQ(At(s, 141, 151), red);
    for (int y = 152; y < 156; ++y)
        for (int x = 0; x < 280; ++x)
            ASSERT_EQ(At(s, x, y), black) << "below the flat side at " << x << "," << y;
}

}  // namespace
