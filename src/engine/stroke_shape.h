// The stroke as both renderers draw it, anti-aliased alike whatever does the rasterising: a
// solid core and, around it, a feather about a pixel and a half of the output wide whose colour
// fades to nothing, so the edge pixels take colours between the line's and what lies under it.
// Each segment is a band across which the colour runs clear - full - full - clear; each point
// gets a round joint (a dot for a single point) whose ring fades the same way, so turns have
// no notches. Where a joint and its bands overlap, a translucent stroke shows them doubled, on
// every renderer alike.
#pragma once

#include <span>
#include <vector>

#include "engine/math.h"

namespace engine {

inline constexpr float kStrokeFeatherPixels = 1.5f;  // output pixels

struct StrokeShape {
  // Half widths: full colour out to `core`, nothing from `outer` on.
  float core = 0, outer = 0;
  struct Segment {
    Vec2 a, b;
    Vec2 normal;  // unit, to the left of a -> b
  };
  std::vector<Segment> segments;  // the ones of some length
  std::vector<Vec2> joints;       // every point
};

// The shape of a stroke of `width` through `points`; `pixel` is the size of an output pixel in
// the points' units. `shape` keeps its room from the last stroke.
void ShapeStroke(std::span<const Vec2> points, float width, float pixel, StrokeShape& shape);

}  // namespace engine
