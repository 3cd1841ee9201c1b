#pragma once
// The tachometer's geometry and stepping: a half disc on its flat side, 0 degrees at its left
// end, 90 at the top, 180 at the right end; green up to the redline at 130 degrees, red beyond.
// Everything is computed afresh from the frame's client size.

#include "win/WinTypes.h"

#include <vector>

namespace gauge {

// Degrees to radians by the double value of 3.1415926535 / 180, a little below the exact
// factor; the redline is 130 times it. Both decide pixels on the rim.
inline constexpr double kRadiansPerDegree = 0.017453292519444445;
inline constexpr double kRedlineRadians = 2.2689280275277777;
inline constexpr int kRedlineDegrees = 130;

inline constexpr int kMaxRise = 15;  // degrees per update
inline constexpr int kMaxFall = 5;

struct Geometry {
    int cx, cy, r;       // centre and radius
    RECT zone;           // the rectangle of every zone sector
    POINT leftEnd;       // L: (Cx - R, Cy - 1)
    POINT rightEnd;      // E: (Cx + R, Cy - 1)
    RECT hub;
    POINT hubFrom, hubTo;

    bool Drawable() const { return r > 0; }
};

// For a client rectangle (0, 0, width, height).
Geometry GeometryFor(int width, int height);

// The rim point of an angle: offsets from the centre truncated toward it. With `lifted` (the
// update's rule) a point whose vertical offset truncates to 0 sits 3 pixels above the centre line.
POINT RimPoint(const Geometry& g, double radians, bool lifted);

// The angle after one update toward `target`: up by at most 15 (not past 180), down by at most
// 5 (not below 0).
int StepAngle(int angle, int target);

enum class Zone { UnlitGreen, UnlitRed, LitGreen, LitRed };

// One Pie of the zone rectangle, counter-clockwise from `from` to `to`.
struct Wedge {
    Zone zone;
    POINT from;
    POINT to;
    bool operator==(const Wedge&) const = default;
};

// B1 (the unlit red zone) and B2 (the unlit green zone).
std::vector<Wedge> BackgroundWedges(const Geometry& g, POINT redline);

// The wedges of an update that moved the angle to the rim point `p`: chosen by comparing p's
// pixel x with the redline's, not the angles.
//   rising,  p.x <  Q.x: U1               lit green from p to L
//   rising,  p.x >  Q.x: U2, U3           lit red from p to Q; lit green from Q to L
//   rising,  p.x == Q.x: U3
//   falling, p.x <  Q.x: U4, U5           unlit red from E to Q-1; unlit green from Q to p
//   falling, p.x >= Q.x: U6               unlit red from E to p
std::vector<Wedge> UpdateWedges(const Geometry& g, POINT redline, bool rising, POINT p);

}  // namespace gauge
