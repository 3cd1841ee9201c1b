// The look at a display scale above 1: lines and edges grow in whole pixels, text is drawn anew
// at the larger font rather than enlarged.

#include "afx/look/Button.h"
#include "afx/look/Edges.h"
#include "afx/look/Label.h"
#include "afx/look/Palette.h"
#include "afx/look/Trackbar.h"
#include "gdi/DisplayScale.h"
#include "gdi/Font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr std::uint32_t kRed = 0xFF0000;

// The scale applies while this surface is drawn; the scaled object is local to the function.
gdi::Surface Drawn(double scale, int width, int height, const std::function<void(CDC&, const RECT&)>& draw)
{
    gdi::ScopedDisplayScale scaled(scale);
    gdi::Surface s(width, height, kRed);
    CDC dc(s);
    draw(dc, RECT{0, 0, width, height});
    return s;
}

// Each pixel as a 2 × 2 block: what enlarging the picture would give.
gdi::Surface Doubled(const gdi::Surface& s)
{
    // Every pixel of big is written, so its initial contents do not matter.
    gdi::Surface big(2 * s.Width(), 2 * s.Height());
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x)
            big.Row(y)[x] = s.Pixel(x / 2, y / 2);
    return big;
}

bool Same(const gdi::Surface& a, const gdi::Surface& b)
{
    // A size mismatch fails first, before the pixel loop could read outside the smaller surface.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

// None of these drawings has text, so at scale 2 each must be exactly the 23 × 13 picture with
// every pixel doubled: edges, frames and focus dots grow in whole pixels.
TEST(ScaledLook, AtTwiceTheScaleEdgesFramesAndFocusAreTheClassicPixelsDoubled)
{
    const std::pair<const char*, std::function<void(CDC&, const RECT&)>> drawings[] = {
        {"raised edge", [](CDC& dc, const RECT& r) { look::DrawRaisedEdge(dc, r); }},
        {"sunken edge", [](CDC& dc, const RECT& r) { look::DrawSunkenEdge(dc, r); }},
        {"black frame", [](CDC& dc, const RECT& r) { look::DrawBlackFrame(dc, r); }},
        {"focus rectangle", [](CDC& dc, const RECT& r) { look::DrawFocusRect(dc, r); }},
        {"pressed default button with the focus",
         [](CDC& dc, const RECT& r) {
             look::DrawButton(dc, r, {.pressed = true, .isDefault = true, .focused = true});
         }},
        {"disabled button", [](CDC& dc, const RECT& r) { look::DrawButton(dc, r, {.enabled = false}); }},
    };
    for (const auto& [name, draw] : drawings) {
        const gdi::Surface classic = Drawn(1, 23, 13, draw);
        EXPECT_TRUE(Same(Drawn(2, 46, 26, draw), Doubled(classic))) << name;
    }
}

TEST(ScaledLook, AtTwiceTheScaleTheTrackbarsPartsAreTwiceAsLargeWithinAPixel)
{
    const auto near = [](const RECT& big, const RECT& small) {
        return std::abs(big.left - 2 * small.left) <= 1 && std::abs(big.top - 2 * small.top) <= 1 &&
               std::abs(big.right - 2 * small.right) <= 1 && std::abs(big.bottom - 2 * small.bottom) <= 1;
    };
    for (int pos : {0, 137, 500}) {
        // classic is laid out before scaled exists, and scaled ends with each pass of the loop, so
        // every pass starts at scale 1. Positions 0 and 500 are the ends; 137 is a middle position
        // whose doubled parts may round differently, hence the one-pixel tolerance.
        const look::TrackbarGeometry classic = look::TrackbarLayout({0, 0, 250, 24}, 0, 500, pos);
        gdi::ScopedDisplayScale scaled(2);
        const look::TrackbarGeometry big = look::TrackbarLayout({0, 0, 500, 48}, 0, 500, pos);
        EXPECT_TRUE(near(big.channel, classic.channel)) << pos;
        EXPECT_TRUE(near(big.thumb, classic.thumb)) << pos;
        EXPECT_LE(std::abs(big.trackLeft - 2 * classic.trackLeft), 1);
        EXPECT_LE(std::abs(big.trackRight - 2 * classic.trackRight), 1);
    }
}

TEST(ScaledLook, TheDialogFontFollowsTheScaleRounded)
{
    // The size is 11 × scale rounded: 1.25 gives 13.75 → 14, and 1.5 gives 16.5 → 17.
    const std::pair<double, int> cases[] = {{1, 11}, {1.25, 14}, {1.5, 17}, {2, 22}, {4, 44}};
    for (auto [scale, size] : cases) {
        gdi::ScopedDisplayScale scaled(scale);
        EXPECT_EQ(gdi::Font::Dialog().PixelSize(), size) << scale;
        EXPECT_EQ(&gdi::Font::Dialog(), &gdi::Font::Dialog()) << "loaded once for each size";
    }
    // Read before the scale below is set; base units of 7 × 13 must become exactly 14 × 26.
    const gdi::BaseUnits classic = gdi::DialogBaseUnits(gdi::Font::Dialog());
    gdi::ScopedDisplayScale scaled(2);
    const gdi::BaseUnits big = gdi::DialogBaseUnits(gdi::Font::Dialog());
    EXPECT_EQ(big.x, 2 * classic.x);
    EXPECT_EQ(big.y, 2 * classic.y);
}

// Text at 2× is the 22-pixel font's own rendering: finer than the 11-pixel text enlarged, its
// anti-aliased edges a pixel wide rather than in 2 × 2 blocks.
TEST(ScaledLook, TextAtTwiceTheScaleIsDrawnCrispNotEnlarged)
{
    const auto label = [](CDC& dc, const RECT& r) { look::DrawStaticText(dc, r, "Engine size:", false, true); };
    const gdi::Surface classic = Drawn(1, 70, 17, label);
    const gdi::Surface big = Drawn(2, 140, 34, label);
    EXPECT_FALSE(Same(big, Doubled(classic)));

    // Looks at the 2× text in 2 × 2 blocks. Most inked blocks must differ within themselves, which
    // doubled text never does, and some pixels must be neither face nor black.
    int inked = 0;      // 2 × 2 blocks with any text in them
    int finer = 0;      // ... whose four pixels are not all alike
    int partial = 0;    // pixels between the text's colour and the face: anti-aliasing
    const std::uint32_t face = gdi::PixelFromColor(look::Face());
    for (int y = 0; y + 1 < big.Height(); y += 2) {
        for (int x = 0; x + 1 < big.Width(); x += 2) {
            const std::uint32_t p[] = {big.Pixel(x, y), big.Pixel(x + 1, y), big.Pixel(x, y + 1), big.Pixel(x + 1, y + 1)};
            bool ink = false;
            for (std::uint32_t q : p) {
                ink |= q != face;
                partial += q != face && q != 0;
            }
            inked += ink;
            finer += ink && !(p[0] == p[1] && p[0] == p[2] && p[0] == p[3]);
        }
    }
    EXPECT_GT(inked, 50);
    EXPECT_GT(finer, inked / 2) << "most of the text's blocks differ within themselves";
    EXPECT_GT(partial, 0);

    // The text's ink is as tall as twice the classic one, give or take a pixel.
    const auto inkRows = [face](const gdi::Surface& s) {
        int first = s.Height(), last = -1;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (s.Pixel(x, y) != face) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        return last - first + 1;
    };
    // Ink height is the span from the first to the last row holding any non-face pixel.
    EXPECT_LE(std::abs(inkRows(big) - 2 * inkRows(classic)), 2);
}

}  // namespace
