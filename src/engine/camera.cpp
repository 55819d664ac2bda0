/*
 * Converts between pixels and world units with one scale for both axes, measured from the
 * display's centre, which maps to the node's world position. The z value passes through unchanged.
 */
#include "engine/camera.h"

#include "engine/engine.h"

namespace engine {

namespace {
float UnitsPerPixel(Engine& e, float orthographicSize) {
  const Display& d = e.display();
  // Size 5 on a display 1000 pixels high gives 0.01 units per pixel.
  return d.height > 0 ? 2 * orthographicSize / static_cast<float>(d.height) : 0;
}
}  // namespace

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Display& d = engine().display();
  const Vec3 c = node().WorldPosition();
  const float k = UnitsPerPixel(engine(), orthographicSize);
  return {c.x + (screen.x - d.width * 0.5f) * k, c.y + (screen.y - d.height * 0.5f) * k,
          screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Display& d = engine().display();
  const Vec3 c = node().WorldPosition();
  const float k = UnitsPerPixel(engine(), orthographicSize);
  // A display without height, or a size of 0, leaves no scale to divide by.
  if (k == 0) return {0, 0, world.z};
  return {(world.x - c.x) / k + d.width * 0.5f, (world.y - c.y) / k + d.height * 0.5f, world.z};
}

ViewRect Camera::View() const {
  const Display& d = engine().display();
  const Vec3 c = node().WorldPosition();
  const float halfH = orthographicSize;
  // Size 5 on 800 by 1000 pixels gives 4.
  const float halfW = d.height > 0 ? orthographicSize * d.width / static_cast<float>(d.height) : 0;
  return {c.x - halfW, c.x + halfW, c.y - halfH, c.y + halfH};
}

}  // namespace engine
