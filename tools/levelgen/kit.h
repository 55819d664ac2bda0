// The drawing kit shared by every file of level drawings: the palette, paints and the small
// geometry helpers (angles, arcs, tangents) the drawings are built from.
#pragma once

#include <utility>
#include <vector>

#include "levelgen/art.h"

namespace levelgen {

inline constexpr double kPi = 3.14159265358979323846;

inline constexpr const char* kInk = "#33302e";
inline constexpr const char* kPaper = "#fff8ec";
inline constexpr const char* kRed = "#e5534b";
inline constexpr const char* kOrange = "#f39c3d";
inline constexpr const char* kYellow = "#f7c948";
inline constexpr const char* kGreen = "#6abf69";
inline constexpr const char* kDarkGreen = "#3f8f4f";
inline constexpr const char* kBlue = "#5b9bd5";
inline constexpr const char* kSky = "#cfe6f7";
inline constexpr const char* kBrown = "#a0703c";
inline constexpr const char* kPink = "#f4a3b4";
inline constexpr const char* kGrey = "#c9ced6";
inline constexpr const char* kWhite = "#ffffff";
inline constexpr const char* kPurple = "#9b7fd1";
inline constexpr const char* kCream = "#f3e3c3";
inline constexpr const char* kNavy = "#3b4a6b";
inline constexpr const char* kCharcoal = "#555555";

Paint Ink(double width = 8);
Paint Stroke(const char* colour, double width = 8);
Paint Fill(const char* colour, double width = 8);
Paint FillOnly(const char* colour);

double Deg(double radians);
double AngleOf(Pt c, Pt p);
Pt On(Pt c, double r, double degrees);

// A sine wave from a to b: `waves` full periods of the given amplitude across the line.
std::vector<Pt> Wave(Pt a, Pt b, double amplitude, double waves, int samples = 48);

// Arc of radius r from the pen (p0) to p1, the short way round, its centre on the left
// (side = +1) or the right (side = -1) of the chord as seen going from p0 to p1.
void ArcTo(PathBuilder& path, Pt p0, Pt p1, double r, int side);

// A leaf or lens: two arcs of radius r between a and b.
Shape Lens(Pt a, Pt b, double r, const Paint& paint);

// Angle (about c) of the point where a tangent from p touches the circle (c, r).
double TangentAngle(Pt c, double r, Pt p, int side);

// Intersections of two circles, the first one left of the line from c0 to c1.
std::pair<Pt, Pt> Meet(Pt c0, double r0, Pt c1, double r1);

// The end angle for an arc from a0 to a1 about c that passes the side nearer `through`.
double Via(Pt c, double r, double a0, double a1, Pt through);

std::vector<Pt> Star(Pt c, double outer, double inner, int points, double first);

// A drawing on the cream card with its id (file stem), title and missing part's name.
Drawing Make(const char* id, const char* title, const char* part);

}  // namespace levelgen
