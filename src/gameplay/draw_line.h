// DrawLine: the stroke's recorded points, kept in step with a polyline renderer.
//
// A point is recorded only when it lies more than kMinSpacing from the last recorded one,
// so a resting or slowly moving finger does not grow the line. The storage is reserved once
// and reused by every stroke: recording a point allocates nothing in a normal stroke.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Polyline;
}

class DrawLine : public engine::Component {
 public:
  // Distance (world units) a new point must exceed from the last recorded one.
  static constexpr float kMinSpacing = 0.1f;
  // Points reserved up front; a longer stroke still works, it only grows the storage.
  static constexpr int kReservedPoints = 1024;

  // Scene data.
  engine::Polyline* lineRenderer = nullptr;  // position count == drawPoints.size()

  std::vector<engine::Vec2> drawPoints;  // the stroke's points in the order recorded

  // Records `position` if it is more than kMinSpacing from the last recorded point.
  void UpdateLine(engine::Vec2 position);
  // Appends `point` unconditionally and shows it as the renderer's new last position.
  void SetPoint(engine::Vec2 point);
  // Empties the stroke and the renderer.
  void ResetLine();

  void Awake() override;
};
