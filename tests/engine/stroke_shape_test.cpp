// The stroke's feather, which both renderers draw: about a pixel and a half of the output
// across the stroke's edge, centred on it, never more than half the stroke; segments of no
// length leave no band, every point a joint.
#include "engine/stroke_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(ShapeStroke, TheFeatherIsAPixelAndAHalfAcrossTheEdge) {
  const struct {
    float width, pixel;
    float core, outer;
  } cases[] = {
      {6, 1, 2.25f, 3.75f},       // 1.5 pixels of feather, centred on the edge at 3
      {6, 0.5f, 2.625f, 3.375f},  // two output pixels a unit: the feather is as thin in them
      {1, 1, 0.25f, 0.75f},       // a thin stroke: at most half of it feathers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " pixel " << c.pixel);
    StrokeShape shape;
    const std::vector<Vec2> points = {{0, 0}, {10, 0}};
    ShapeStroke(points, c.width, c.pixel, shape);
    EXPECT_FLOAT_EQ(shape.core, c.core);
    EXPECT_FLOAT_EQ(shape.outer, c.outer);
  }
}

TEST(ShapeStroke, EveryPointIsAJointAndOnlySegmentsOfSomeLengthAreBands) {
  StrokeShape shape;
  const std::vector<Vec2> points = {{0, 0}, {0, 0}, {3, 4}, {3, 4}};
  ShapeStroke(points, 2, 1, shape);
  EXPECT_EQ(shape.joints, points);
  ASSERT_EQ(shape.segments.size(), 1u);
  EXPECT_EQ(shape.segments[0].a, (Vec2{0, 0}));
  EXPECT_EQ(shape.segments[0].b, (Vec2{3, 4}));
  EXPECT_FLOAT_EQ(shape.segments[0].normal.x, -0.8f);
  EXPECT_FLOAT_EQ(shape.segments[0].normal.y, 0.6f);
  const std::vector<Vec2> dot = {{5, 5}};
  ShapeStroke(dot, 2, 1, shape);
  EXPECT_TRUE(shape.segments.empty()) << "a single point is a dot: its joint alone";
  EXPECT_EQ(shape.joints, dot);
}

}  // namespace
}  // namespace engine
