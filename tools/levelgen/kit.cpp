/*
 * Builds the paints, points and arcs that the level drawings are made of. Angles are in degrees
 * and grow clockwise on screen because y points down, so AngleOf and On are inverses about a
 * centre. TangentAngle, Meet and Via work out angles and crossing points for callers to pass to a
 * path's arcs. The helpers hold no state and do not check their geometry, so degenerate input has
 * to be avoided by the caller.
 */
#include "levelgen/kit.h"

#include <algorithm>
#include <cmath>

namespace levelgen {

Paint Ink(double width) { return {kInk, "none", width}; }
Paint Stroke(const char* colour, double width) { return {colour, "none", width}; }
Paint Fill(const char* colour, double width) { return {kInk, colour, width}; }
// With its stroke set to "none" the shape gives the level checks no outline to measure.
Paint FillOnly(const char* colour) { return {"none", colour, 0}; }

double Deg(double radians) { return radians * 180 / kPi; }
double AngleOf(Pt c, Pt p) { return Deg(std::atan2(p.y - c.y, p.x - c.x)); }
Pt On(Pt c, double r, double degrees) {
  return {c.x + r * std::cos(degrees * kPi / 180), c.y + r * std::sin(degrees * kPi / 180)};
}

// Returns samples + 1 points, offset along the normal of the line. The wave ends exactly on b when
// waves is a multiple of 0.5; a and b must differ, as the length is a divisor.
std::vector<Pt> Wave(Pt a, Pt b, double amplitude, double waves, int samples) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  Pt n{-dy / len, dx / len};
  std::vector<Pt> out;
  for (int i = 0; i <= samples; ++i) {
    double t = static_cast<double>(i) / samples;
    double off = amplitude * std::sin(2 * kPi * waves * t);
    out.push_back({a.x + dx * t + n.x * off, a.y + dy * t + n.y * off});
  }
  return out;
}

// h is the distance from the chord's middle to the centre. From (0, 0) to (6, 0) with r 5 and side
// +1, h is 4 and the centre is (3, -4). The points must differ, and r must be at least half the
// chord for the arc to meet both.
void ArcTo(PathBuilder& path, Pt p0, Pt p1, double r, int side) {
  double dx = p1.x - p0.x, dy = p1.y - p0.y, d = std::hypot(dx, dy);
  double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
  // In y-down space the left normal of (dx, dy) is (dy, -dx).
  Pt c{(p0.x + p1.x) / 2 + side * h * dy / d, (p0.y + p1.y) / 2 - side * h * dx / d};
  double a0 = AngleOf(c, p0), a1 = AngleOf(c, p1);
  while (a1 - a0 > 180) a1 -= 360;
  while (a1 - a0 < -180) a1 += 360;
  path.Arc(c, r, a0, a1);
}

// Both arcs use the same side, but the second runs backwards, so they bulge in opposite
// directions.
Shape Lens(Pt a, Pt b, double r, const Paint& paint) {
  PathBuilder p;
  p.M(a);
  ArcTo(p, a, b, r, -1);
  ArcTo(p, b, a, r, -1);
  return p.Z().Build(paint);
}

// Uses the right angle between radius and tangent, so p must lie outside the circle; inside it the
// acos has no result.
double TangentAngle(Pt c, double r, Pt p, int side) {
  double base = AngleOf(c, p);
  double off = Deg(std::acos(r / std::hypot(p.x - c.x, p.y - c.y)));
  return base + side * off;
}

std::pair<Pt, Pt> Meet(Pt c0, double r0, Pt c1, double r1) {
  double dx = c1.x - c0.x, dy = c1.y - c0.y, d = std::hypot(dx, dy);
  double a = (r0 * r0 - r1 * r1 + d * d) / (2 * d);
  double h = std::sqrt(std::max(0.0, r0 * r0 - a * a));
  Pt m{c0.x + a * dx / d, c0.y + a * dy / d};
  return {{m.x + h * dy / d, m.y - h * dx / d}, {m.x - h * dy / d, m.y + h * dx / d}};
}

// Brings a1 to within one turn above a0, then compares the midpoints of the two ways round.
// Choosing the other way returns a1 - 360, which makes the arc run backwards; a tie keeps the
// forward one.
double Via(Pt c, double r, double a0, double a1, Pt through) {
  while (a1 <= a0) a1 += 360;
  while (a1 > a0 + 360) a1 -= 360;
  Pt up = On(c, r, (a0 + a1) / 2), down = On(c, r, (a0 + a1 - 360) / 2);
  auto d = [&](Pt p) { return std::hypot(p.x - through.x, p.y - through.y); };
  return d(up) <= d(down) ? a1 : a1 - 360;
}

// Vertices alternate outer and inner, 180 / points degrees apart, so even indices are the points
// and index 0 lies at `first`.
std::vector<Pt> Star(Pt c, double outer, double inner, int points, double first) {
  std::vector<Pt> out;
  for (int i = 0; i < points * 2; ++i) {
    out.push_back(On(c, i % 2 == 0 ? outer : inner, first + 180.0 * i / points));
  }
  return out;
}

Drawing Make(const char* id, const char* title, const char* part) {
  Drawing d;
  d.id = id;
  d.title = title;
  d.missingPart = part;
  d.background = kPaper;
  return d;
}

}  // namespace levelgen
