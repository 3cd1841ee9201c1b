/*
 * Checks the trackbar's layout, the mapping from a pixel back to a position, and the drawing.
 * TrackbarLayout turns a client rectangle and a min, max and pos into a channel, a thumb, and the
 * span trackLeft..trackRight over which the thumb's centre moves. TrackbarPositionAt inverts that
 * for an x. DrawTrackbar is checked by sampling pixels where the layout puts things. With kClient,
 * the bounds checked here fix the span at 13..201: 188 pixels, which is the 199-pixel channel less
 * the 11-pixel thumb.
 */
#include "afx/look/Palette.h"
#include "afx/look/Trackbar.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The program's engine-size trackbar: 143 × 15 dialog units.
constexpr RECT kClient{0, 0, 215, 24};

// The thumb's middle pixel, with right exclusive: an 11-wide thumb from 8 to 19 gives (8 + 19 - 1)
// / 2 = 13, that is left + 5.
int Centre(const RECT& thumb) { return (thumb.left + thumb.right - 1) / 2; }

TEST(TrackbarLayout, PutsAFourPixelChannelAcrossTheWidthAndAThumbThatFits)
{
    const look::TrackbarGeometry g = look::TrackbarLayout(kClient, 0, 500, 250);
    // The channel is inset 8 pixels from each end of the 215-pixel client, leaving 199 pixels.
    EXPECT_EQ(g.channel.left, 8);
    EXPECT_EQ(g.channel.right, 207);
    EXPECT_EQ(g.channel.bottom - g.channel.top, 4);
    EXPECT_EQ(g.thumb.right - g.thumb.left, 11);
    EXPECT_GT(g.channel.top, g.thumb.top);
    EXPECT_LT(g.channel.bottom, g.thumb.bottom);

    // Expected heights follow min(21, height - 4), never below 0: 24 gives 20, 30 and 60 give 21,
    // 10 gives 6 and 3 gives 0.
    const struct {
        int height;
        int thumbHeight;
    } heights[] = {{24, 20}, {30, 21}, {60, 21}, {10, 6}, {3, 0}};
    for (const auto& h : heights) {
        const look::TrackbarGeometry t = look::TrackbarLayout({0, 0, 215, h.height}, 0, 10, 5);
        EXPECT_EQ(t.thumb.bottom - t.thumb.top, h.thumbHeight) << h.height;
        EXPECT_GE(t.thumb.top, 0);
        EXPECT_LE(t.thumb.bottom, h.height);
    }
}

TEST(TrackbarLayout, ThumbRunsFromEndToEndOfTheChannel)
{
    // Centres are pos's share of the 188-pixel span, rounded, with pos clamped to min..max: 1 of 3
    // is 62.67, so 63, and 2 of 3 is 125.33, so 125; an empty range like 5..5 sits at the left.
    const struct {
        int min, max, pos;
        int centre;  // offset from trackLeft, in pixels
    } cases[] = {
        {0, 500, 0, 0},       {0, 500, 500, 188},  {0, 500, 250, 94},  {0, 500, -7, 0},
        {0, 500, 9999, 188},  {-50, 50, 0, 94},    {-50, 50, -50, 0},  {5, 5, 5, 0},
        {0, 1, 1, 188},       {0, 3, 1, 63},       {0, 3, 2, 125},
    };
    for (const auto& c : cases) {
        const look::TrackbarGeometry g = look::TrackbarLayout(kClient, c.min, c.max, c.pos);
        ASSERT_EQ(g.trackRight - g.trackLeft, 188);
        EXPECT_EQ(Centre(g.thumb) - g.trackLeft, c.centre) << c.min << ".." << c.max << " @" << c.pos;
        EXPECT_GE(g.thumb.left, g.channel.left);
        EXPECT_LE(g.thumb.right, g.channel.right);
    }
}

TEST(TrackbarPositionAt, TakesTheNearestPositionWithinTheRange)
{
    const look::TrackbarGeometry g = look::TrackbarLayout(kClient, 0, 500, 0);
    // The inverse rounds and clamps: for 0..4 a step is 188 / 4 = 47 pixels, so 23 pixels in is
    // under half a step and gives 0, while 24 gives 1.
    const struct {
        int min, max, x, pos;
    } cases[] = {
        {0, 500, g.trackLeft, 0},       {0, 500, g.trackRight, 500},  {0, 500, g.trackLeft + 94, 250},
        {0, 500, -1000, 0},             {0, 500, 5000, 500},          {-50, 50, g.trackLeft, -50},
        {0, 4, g.trackLeft + 23, 0},    {0, 4, g.trackLeft + 24, 1},  {7, 7, 100, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(look::TrackbarPositionAt(g, c.min, c.max, c.x), c.pos) << c.min << ".." << c.max << " x=" << c.x;
}

TEST(TrackbarPositionAt, RoundTripsThroughTheThumbCentre)
{
    // Fewer positions than pixels: every position comes back.
    for (int pos = -20; pos <= 80; ++pos) {
        const look::TrackbarGeometry g = look::TrackbarLayout(kClient, -20, 80, pos);
        EXPECT_EQ(look::TrackbarPositionAt(g, -20, 80, Centre(g.thumb)), pos);
    }
    // More positions than pixels: every pixel comes back, and a position within half a
    // pixel's worth (500 / 188 / 2).
    const look::TrackbarGeometry g = look::TrackbarLayout(kClient, 0, 500, 0);
    // With 501 positions over 188 pixels several positions share a pixel, and the one chosen for a
    // pixel must put its centre on that same pixel.
    for (int x = g.trackLeft; x <= g.trackRight; ++x) {
        const int pos = look::TrackbarPositionAt(g, 0, 500, x);
        EXPECT_EQ(Centre(look::TrackbarLayout(kClient, 0, 500, pos).thumb), x);
    }
    for (int pos = 0; pos <= 500; ++pos) {
        const int x = Centre(look::TrackbarLayout(kClient, 0, 500, pos).thumb);
        EXPECT_LE(std::abs(look::TrackbarPositionAt(g, 0, 500, x) - pos), 2) << pos;
    }
}

TEST(TrackbarLayout, ATooNarrowClientKeepsEveryPositionAtTheLeft)
{
    const RECT narrow{0, 0, 12, 24};
    // Twelve pixels cannot hold two 8-pixel insets and an 11-pixel thumb, so the span collapses to
    // one pixel and every x maps to min.
    const look::TrackbarGeometry g = look::TrackbarLayout(narrow, 0, 100, 60);
    EXPECT_EQ(g.trackRight, g.trackLeft);
    EXPECT_EQ(Centre(g.thumb), g.trackLeft);
    EXPECT_EQ(look::TrackbarPositionAt(g, 0, 100, 50), 0);
}

TEST(DrawTrackbar, DrawsTheThumbWhereTheLayoutSaysAndFocusAroundTheClient)
{
    for (bool focused : {false, true}) {
        for (int pos : {0, 250, 500}) {
            gdi::Surface s(215, 24, 0x123456);
            CDC dc(s);
            look::DrawTrackbar(dc, kClient, 0, 500, pos, focused, true);
            const look::TrackbarGeometry g = look::TrackbarLayout(kClient, 0, 500, pos);
            // The thumb is lit at its top-left and dark on its right edge; its bottom is a point,
            // so the bottom-centre pixel is dark and the bottom-left corner shows face colour.
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(g.thumb.left, g.thumb.top)), look::Highlight());
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(g.thumb.right - 1, g.thumb.top + 3)), look::DarkShadow());
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(Centre(g.thumb), g.thumb.bottom - 1)), look::DarkShadow())
                << "the point's tip";
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(g.thumb.left, g.thumb.bottom - 1)), look::Face());
            // At pos 0 the thumb covers x 8..18, so the channel is sampled at 200; at 250 and 500
            // it lies well right of 10. The top row is shadow and the bottom row highlight.
            const int channelX = pos == 0 ? 200 : 10;
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(channelX, g.channel.top)), look::Shadow());
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(channelX, g.channel.bottom - 1)), look::Highlight());
            // The focus outline is dotted round the whole client: corners are black only when
            // focused, and the pixel beside the top-left corner is face colour either way.
            const COLORREF corner = focused ? RGB(0, 0, 0) : look::Face();
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(0, 0)), corner);
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(1, 0)), look::Face()) << "dotted";
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(214, 0)), corner);
            EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(213, 23)), corner);
        }
    }
}

}  // namespace
