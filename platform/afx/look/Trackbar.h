#pragma once
// A horizontal trackbar without ticks: where its channel and thumb are, which position an x
// means, and how it is painted.

#include "gdi/CDC.h"

namespace look {

struct TrackbarGeometry {
    RECT channel;     // the sunken groove
    RECT thumb;       // bounding box of the thumb, its point included
    int trackLeft;    // the thumb's centre x at the minimum
    int trackRight;   // ... and at the maximum
};

// `pos` outside min..max is drawn at the nearer end.
TrackbarGeometry TrackbarLayout(const RECT& client, int min, int max, int pos);

// The position whose thumb centre is nearest to `x`, within min..max.
int TrackbarPositionAt(const TrackbarGeometry& geometry, int min, int max, int x);

void DrawTrackbar(CDC& dc, const RECT& client, int min, int max, int pos, bool focused, bool enabled);

}  // namespace look
