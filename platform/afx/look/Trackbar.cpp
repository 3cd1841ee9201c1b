/*
 * Lays out and paints a tickless horizontal trackbar. TrackbarLayout derives the channel and thumb
 * rectangles from the client height and maps a position linearly to a thumb centre between
 * trackLeft and trackRight. TrackbarPositionAt runs that mapping backwards, and both round through
 * RoundedDiv. DrawTrackbar repeats the layout from the same arguments, so what is painted matches
 * what the geometry reports, then paints the face, the sunken channel, the thumb and the focus
 * rectangle.
 */
#include "afx/look/Trackbar.h"

#include "afx/look/Edges.h"
#include "afx/look/Palette.h"
#include "gdi/DisplayScale.h"

#include <algorithm>
#include <cstdint>

namespace look {
namespace {

// Pixels of the classic look, at the display scale.
struct Metrics {
    int margin = gdi::Scaled(8);
    int channelHeight = gdi::Scaled(4);
    int thumbWidth = gdi::Scaled(11);
    // At the unscaled width of 11 this is 5, so the thumb runs from centre-5 to centre+5, even
    // around the centre pixel.
    int thumbHalf = thumbWidth / 2;
    int thumbMaxHeight = gdi::Scaled(21);
    int pointDepth = (thumbWidth + 1) / 2;  // rows of 45° sides, down to a one- or two-pixel tip
    // Room left above and below the thumb for the focus rectangle.
    int thumbGap = gdi::Scaled(2);

    // The point needs at least four scaled rows of body above it; unscaled that is a thumb of 6 +
    // 4 = 10 rows. A shorter thumb is drawn as a plain raised box.
    bool HasPoint(LONG thumbHeight) const { return thumbHeight >= pointDepth + gdi::Scaled(4); }
};

// Non-negative numerator, positive denominator; halves round up.
std::int64_t RoundedDiv(std::int64_t num, std::int64_t den)
{
    // Equals floor(num/den + 1/2) because both operands are non-negative: 7/2 gives (14 + 2) / 4 =
    // 4, and 5/3 gives (10 + 3) / 6 = 2.
    return (2 * num + den) / (2 * den);
}

// Body as a raised box with no bottom edge, then the point narrowing a pixel a row on each side.
void DrawPointedThumb(CDC& dc, const RECT& thumb, bool enabled)
{
    const Metrics m;
    const int t = LineWidth();
    const LONG l = thumb.left;
    const LONG right = thumb.right;
    const LONG w = right - l;
    const LONG top = thumb.top;
    const LONG bodyEnd = thumb.bottom - m.pointDepth;  // first row of the point
    const LONG body = bodyEnd - top;
    dc.FillSolidRect(RECT{l, top, right, bodyEnd}, Face());
    // The top highlight stops t short of the right edge so that the dark right column owns the
    // corner; the Light line inside it stops where the Shadow column begins.
    dc.FillSolidRect(l, top, w - t, t, Highlight());
    dc.FillSolidRect(l, top, t, body, Highlight());
    dc.FillSolidRect(l + t, top + t, w - 3 * t, t, Light());
    dc.FillSolidRect(l + t, top + t, t, body - t, Light());
    dc.FillSolidRect(right - t, top, t, body, DarkShadow());
    dc.FillSolidRect(right - 2 * t, top + t, t, body - t, Shadow());
    // Row k spans a..b inclusive, one pixel narrower per side than the row above. Inner edge lines
    // appear only while the row is wider than 2t. The rightmost t pixels, or the whole row once it
    // is narrower than that, are dark.
    for (LONG k = 0; k < m.pointDepth; ++k) {
        const LONG y = bodyEnd + k;
        const LONG a = l + k;  // outermost pixels of this row
        const LONG b = right - 1 - k;
        if (b < a)
            break;
        dc.FillSolidRect(RECT{a, y, b + 1, y + 1}, Face());
        if (b - a >= 2 * t) {
            dc.FillSolidRect(a, y, t, 1, Highlight());
            dc.FillSolidRect(a + t, y, t, 1, Light());
            dc.FillSolidRect(b + 1 - 2 * t, y, t, 1, Shadow());
        }
        const LONG dark = std::max(a, b + 1 - t);
        dc.FillSolidRect(dark, y, b + 1 - dark, 1, DarkShadow());
    }
    // A disabled thumb gets a checkerboard of t-by-t white cells inside both edge lines of the
    // body; the point is left plain.
    if (!enabled) {
        // A dithered face tells a thumb that cannot move.
        for (LONG y = top + 2 * t; y < bodyEnd; ++y)
            for (LONG x = l + 2 * t; x < right - 2 * t; ++x)
                if (((x - l) / t + (y - top) / t) % 2 == 0)
                    dc.SetPixel(x, y, Highlight());
    }
}

}  // namespace

TrackbarGeometry TrackbarLayout(const RECT& client, int min, int max, int pos)
{
    const Metrics m;
    const LONG height = client.bottom - client.top;
    // Example, unscaled: a 30-pixel client gives 30 - 4 = 26, capped to 21. A client no taller
    // than two gaps gives a zero-height thumb.
    const LONG thumbHeight = std::clamp<LONG>(height - 2 * m.thumbGap, 0, m.thumbMaxHeight);
    // Integer halving leaves an odd spare pixel below the thumb.
    const LONG thumbTop = client.top + (height - thumbHeight) / 2;
    const LONG bodyHeight = m.HasPoint(thumbHeight) ? thumbHeight - m.pointDepth : thumbHeight;
    // The channel is centred on the body, not on the point. For a 21-row thumb the body is 15
    // rows, so channelTop is thumbTop + (15 - 4) / 2 = thumbTop + 5.
    const LONG channelTop = thumbTop + (bodyHeight - m.channelHeight) / 2;

    TrackbarGeometry g{};
    g.channel = {client.left + m.margin, channelTop, client.right - m.margin, channelTop + m.channelHeight};
    g.trackLeft = g.channel.left + m.thumbHalf;
    // The thumb centre stays far enough inside the channel that the thumb never overhangs it. The
    // max keeps the span non-negative when the channel is narrower than the thumb.
    g.trackRight = std::max<LONG>(g.channel.right - (m.thumbWidth - m.thumbHalf), g.trackLeft);

    int centre = g.trackLeft;
    // If min is not below max, the thumb sits at trackLeft. The 64-bit product cannot overflow.
    // Example: with min 0, max 10, a track of 13..113 and pos 3, the centre is 13 + 300/10 = 43.
    if (max > min) {
        const std::int64_t offset = std::int64_t{std::clamp(pos, min, max)} - min;
        centre = static_cast<int>(g.trackLeft + RoundedDiv(offset * (g.trackRight - g.trackLeft),
                                                           std::int64_t{max} - min));
    }
    g.thumb = {centre - m.thumbHalf, thumbTop, centre - m.thumbHalf + m.thumbWidth, thumbTop + thumbHeight};
    return g;
}

int TrackbarPositionAt(const TrackbarGeometry& geometry, int min, int max, int x)
{
    const int span = geometry.trackRight - geometry.trackLeft;
    if (max <= min || span <= 0)
        return min;
    // An x left of the track gives min, and one right of it gives max. Example: with track 13..113
    // and range 0..10, x 48 gives offset 35, and 350/100 = 3.5 rounds to 4.
    const std::int64_t offset = std::clamp(x, geometry.trackLeft, geometry.trackRight) - geometry.trackLeft;
    return static_cast<int>(min + RoundedDiv(offset * (std::int64_t{max} - min), span));
}

void DrawTrackbar(CDC& dc, const RECT& client, int min, int max, int pos, bool focused, bool enabled)
{
    const TrackbarGeometry g = TrackbarLayout(client, min, max, pos);
    FillFace(dc, client);
    DrawSunkenEdge(dc, g.channel);
    // The same height test TrackbarLayout used to place the channel, so the channel and the thumb
    // shape agree.
    if (Metrics().HasPoint(g.thumb.bottom - g.thumb.top)) {
        DrawPointedThumb(dc, g.thumb, enabled);
    } else {
        FillFace(dc, g.thumb);
        DrawRaisedEdge(dc, g.thumb);
    }
    if (focused)
        DrawFocusRect(dc, client);
}

}  // namespace look
