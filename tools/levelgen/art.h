// The level art's source: each level is a drawing made of simple vector shapes in SVG
// picture space (512 x 512, y down), split into the base drawn in both pictures and the
// missing part drawn only in the answer picture (its own group, id "missing"). The hidden
// points are sampled along the missing part's strokes at an even spacing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math.h"

namespace levelgen {

struct Pt {
  double x = 0, y = 0;
};

struct Paint {
  std::string stroke;  // "none": a fill only, which carries no points
  std::string fill;    // "none" or a colour
  double width = 8;
};

// One shape as written to SVG. Paths are absolute M, L, A (circular, at most 90 degrees per
// arc) and Z commands; arcs are built from their centre and kept for sampling.
struct Shape {
  enum class Kind { Line, Polyline, Polygon, Circle, Ellipse, Rect, Path };
  Kind kind = Kind::Line;
  std::vector<Pt> pts;  // Line (2), Polyline, Polygon
  Pt centre;            // Circle, Ellipse
  double rx = 0, ry = 0;
  double x = 0, y = 0, w = 0, h = 0, corner = 0;  // Rect
  std::string d;                                  // Path data
  std::vector<std::vector<Pt>> flat;              // Path, flattened subpaths
  std::vector<bool> closed;                       // per flattened subpath
  Paint paint;
};

// Builds a path from centre-form arcs so that both the SVG text and the sampled outline
// come from the same numbers.
class PathBuilder {
 public:
  PathBuilder& M(Pt p);
  PathBuilder& L(Pt p);
  // Arc around `c` with radius r from angle a0 to a1 (degrees; 0 = +x, 90 = down, so a
  // rising angle turns clockwise on screen). Starts with a line if the pen is elsewhere.
  PathBuilder& Arc(Pt c, double r, double a0, double a1);
  PathBuilder& Z();
  Shape Build(const Paint& paint) const;

 private:
  void Emit(char op, std::initializer_list<double> values);
  std::string d_;
  std::vector<std::vector<Pt>> flat_;
  std::vector<bool> closed_;
  Pt pen_;
  bool hasPen_ = false;
};

Shape Line(Pt a, Pt b, const Paint& paint);
Shape Polyline(std::vector<Pt> pts, const Paint& paint);
Shape Polygon(std::vector<Pt> pts, const Paint& paint);
Shape Circle(Pt c, double r, const Paint& paint);
Shape Ellipse(Pt c, double rx, double ry, const Paint& paint);
Shape Rect(double x, double y, double w, double h, const Paint& paint, double corner = 0);

struct Drawing {
  std::string id;           // file stem: <id>.json, <id>_question.svg, <id>_answer.svg
  std::string title;        // "cup", for the docs and the generator's listing
  std::string missingPart;  // "handle"
  std::vector<Shape> base;
  std::vector<Shape> missing;
  std::string background;  // card colour
};

// Every bundled level, in play order: the first 36 (levels.cpp), then the two later batches.
std::vector<Drawing> Levels();
std::vector<Drawing> LevelsA();  // levels 37-78, easy to medium (levels_a.cpp)
std::vector<Drawing> LevelsB();  // levels 79-120, medium to hard (levels_b.cpp)

inline constexpr double kSpacing = 32;  // picture units between points (0.5 world units)
inline constexpr double kMinGap = 10;   // no two points closer than this
inline constexpr int kMinPoints = 5;

std::string WriteSvg(const Drawing& drawing, bool answer);
std::vector<std::vector<Pt>> StrokeOutlines(const Shape& shape, std::vector<bool>* closed);
std::vector<Pt> SamplePoints(const Drawing& drawing);  // picture space; throws if too few
engine::Vec2 ToWorld(Pt p);

// Writes the whole pack (pictures, level files, catalogue) into `dir`. Returns the files
// written, relative to `dir`.
std::vector<std::string> WritePack(const std::filesystem::path& dir);

}  // namespace levelgen
