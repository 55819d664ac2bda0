#include "gameplay/draw_line.h"

#include "engine/ui.h"

void DrawLine::Awake() {
  drawPoints.reserve(kReservedPoints);
  if (lineRenderer) lineRenderer->Reserve(kReservedPoints);
}

void DrawLine::UpdateLine(engine::Vec2 position) {
  // Equal to the spacing is not enough: the point must lie beyond it.
  if (!drawPoints.empty() && !(engine::Distance(drawPoints.back(), position) > kMinSpacing)) return;
  SetPoint(position);
}

void DrawLine::SetPoint(engine::Vec2 point) {
  drawPoints.push_back(point);
  if (!lineRenderer) return;
  const int count = static_cast<int>(drawPoints.size());
  lineRenderer->SetPositionCount(count);
  lineRenderer->SetPosition(count - 1, {point.x, point.y, 0});
}

void DrawLine::ResetLine() {
  drawPoints.clear();  // keeps the storage for the next stroke
  if (lineRenderer) lineRenderer->SetPositionCount(0);
}
