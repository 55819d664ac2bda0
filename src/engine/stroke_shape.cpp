/*
 * Turns a polyline into bands and joints that share one pair of half widths.
 */
#include "engine/stroke_shape.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ShapeStroke(std::span<const Vec2> points, float width, float pixel, StrokeShape& shape) {
  shape.segments.clear();
  shape.joints.assign(points.begin(), points.end());
  // The cap keeps core at width / 4 or more: width 2, pixel 1 give feather 1, core 0.5, outer 1.5.
  const float feather = std::min(kStrokeFeatherPixels * pixel, width / 2);
  shape.core = width / 2 - feather / 2;
  shape.outer = width / 2 + feather / 2;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    // Coincident points have no direction to divide out; their joints remain.
    if (length < 1e-4f) continue;
    shape.segments.push_back({a, b, {-dy / length, dx / length}});
  }
}

}  // namespace engine
