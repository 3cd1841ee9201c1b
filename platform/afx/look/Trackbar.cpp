#include "afx/look/Trackbar.h"

#include "afx/look/Edges.h"
#include "afx/look/Palette.h"

#include <algorithm>
#include <cstdint>

namespace look {
namespace {

constexpr int kMargin = 8;
constexpr int kChannelHeight = 4;
constexpr int kThumbWidth = 11;
constexpr int kThumbHalf = kThumbWidth / 2;
constexpr int kThumbMaxHeight = 21;
constexpr int kPointDepth = kThumbHalf + 1;  // rows of 45° sides, down to a one-pixel tip
// Room left above and below the thumb for the focus rectangle.
constexpr int kThumbGap = 2;

// Non-negative numerator, positive denominator; halves round up.
std::int64_t RoundedDiv(std::int64_t num, std::int64_t den)
{
    return (2 * num + den) / (2 * den);
}

bool HasPoint(const RECT& thumb)
{
    return thumb.bottom - thumb.top >= kPointDepth + 4;
}

// Body as a raised box with no bottom edge, then the point narrowing a pixel a row on each side.
void DrawPointedThumb(CDC& dc, const RECT& thumb, bool enabled)
{
    const LONG l = thumb.left;
    const LONG r = thumb.right - 1;  // last column
    const LONG top = thumb.top;
    const LONG bodyEnd = thumb.bottom - kPointDepth;  // first row of the point
    dc.FillSolidRect(RECT{l, top, r + 1, bodyEnd}, Face());
    dc.FillSolidRect(l, top, r - l, 1, Highlight());
    dc.FillSolidRect(l, top, 1, bodyEnd - top, Highlight());
    dc.FillSolidRect(l + 1, top + 1, r - l - 2, 1, Light());
    dc.FillSolidRect(l + 1, top + 1, 1, bodyEnd - top - 1, Light());
    dc.FillSolidRect(r, top, 1, bodyEnd - top, DarkShadow());
    dc.FillSolidRect(r - 1, top + 1, 1, bodyEnd - top - 1, Shadow());
    for (LONG k = 0; k < kPointDepth; ++k) {
        const LONG y = bodyEnd + k;
        const LONG a = l + k;  // outermost pixels of this row
        const LONG b = r - k;
        dc.FillSolidRect(RECT{a, y, b + 1, y + 1}, Face());
        if (b - a >= 2) {
            dc.SetPixel(a, y, Highlight());
            dc.SetPixel(a + 1, y, Light());
            dc.SetPixel(b - 1, y, Shadow());
        }
        dc.SetPixel(b, y, DarkShadow());
    }
    if (!enabled) {
        // A dithered face tells a thumb that cannot move.
        for (LONG y = top + 2; y < bodyEnd; ++y)
            for (LONG x = l + 2 + (y - top) % 2; x < r - 1; x += 2)
                dc.SetPixel(x, y, Highlight());
    }
}

}  // namespace

TrackbarGeometry TrackbarLayout(const RECT& client, int min, int max, int pos)
{
    const LONG height = client.bottom - client.top;
    const LONG thumbHeight = std::clamp<LONG>(height - 2 * kThumbGap, 0, kThumbMaxHeight);
    const LONG thumbTop = client.top + (height - thumbHeight) / 2;
    const LONG bodyHeight = thumbHeight >= kPointDepth + 4 ? thumbHeight - kPointDepth : thumbHeight;
    const LONG channelTop = thumbTop + (bodyHeight - kChannelHeight) / 2;

    TrackbarGeometry g{};
    g.channel = {client.left + kMargin, channelTop, client.right - kMargin, channelTop + kChannelHeight};
    g.trackLeft = g.channel.left + kThumbHalf;
    g.trackRight = std::max<LONG>(g.channel.right - (kThumbWidth - kThumbHalf), g.trackLeft);

    int centre = g.trackLeft;
    if (max > min) {
        const std::int64_t offset = std::int64_t{std::clamp(pos, min, max)} - min;
        centre = static_cast<int>(g.trackLeft + RoundedDiv(offset * (g.trackRight - g.trackLeft),
                                                           std::int64_t{max} - min));
    }
    g.thumb = {centre - kThumbHalf, thumbTop, centre - kThumbHalf + kThumbWidth, thumbTop + thumbHeight};
    return g;
}

int TrackbarPositionAt(const TrackbarGeometry& geometry, int min, int max, int x)
{
    const int span = geometry.trackRight - geometry.trackLeft;
    if (max <= min || span <= 0)
        return min;
    const std::int64_t offset = std::clamp(x, geometry.trackLeft, geometry.trackRight) - geometry.trackLeft;
    return static_cast<int>(min + RoundedDiv(offset * (std::int64_t{max} - min), span));
}

void DrawTrackbar(CDC& dc, const RECT& client, int min, int max, int pos, bool focused, bool enabled)
{
    const TrackbarGeometry g = TrackbarLayout(client, min, max, pos);
    FillFace(dc, client);
    DrawSunkenEdge(dc, g.channel);
    if (HasPoint(g.thumb)) {
        DrawPointedThumb(dc, g.thumb, enabled);
    } else {
        FillFace(dc, g.thumb);
        DrawRaisedEdge(dc, g.thumb);
    }
    if (focused)
        DrawFocusRect(dc, client);
}

}  // namespace look
