// An orthographic camera on a node: converts between screen pixels (origin at the
// bottom left of the display) and world units. `orthographicSize` is half the
// visible height in world units; the visible width follows the display's aspect.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

struct ViewRect {
  float left, right, bottom, top;
};

class Camera : public Component {
 public:
  explicit Camera(float orthographicSize = 5) : orthographicSize(orthographicSize) {}

  float orthographicSize;

  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  ViewRect View() const;  // the world rectangle the camera shows
};

}  // namespace engine
