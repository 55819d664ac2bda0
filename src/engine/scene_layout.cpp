/*
 * Turns the node tree into world rectangles and maps world points to display pixels and back.
 * Placements are worked out from the root down, each from its parent's rectangle centre and scale.
 * SceneView::Of takes a snapshot of the camera and display size, so a view has to be made anew
 * after either changes.
 */
#include "engine/scene_layout.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/screens.h"

namespace engine {

NodePlacement NodePlacement::Of(const Node& node, const NodePlacement* parent) {
  NodePlacement p;
  const Vec3 local = node.localPosition();
  if (parent) {
    // With the parent's centre at x 10 and scale 2, a local x of 3 puts the anchor at 16.
    p.anchor = {parent->rectCentre.x + local.x * parent->scale,
                parent->rectCentre.y + local.y * parent->scale};
    p.scale = parent->scale * node.localScale();
  } else {
    p.anchor = {local.x, local.y};
    p.scale = node.localScale();
  }
  const Vec2 size = node.size();
  const Vec2 pivot = node.pivot();
  // Pivot 0 with size 4 and scale 2 puts the centre 4 units past the anchor; pivot 0.5 puts it on
  // the anchor.
  p.rectCentre = {p.anchor.x + (0.5f - pivot.x) * size.x * p.scale,
                  p.anchor.y + (0.5f - pivot.y) * size.y * p.scale};
  return p;
}

WorldRect NodePlacement::Rect(const Node& node, Vec2 extent) const {
  const Vec2 pivot = node.pivot();
  const float w = extent.x * scale, h = extent.y * scale;
  WorldRect r;
  r.left = anchor.x - pivot.x * w;
  r.bottom = anchor.y - pivot.y * h;
  r.right = r.left + w;
  r.top = r.bottom + h;
  return r;
}

NodePlacement PlacementOf(const Node& node) {
  if (!node.parent()) return NodePlacement::Of(node, nullptr);
  const NodePlacement parent = PlacementOf(*node.parent());
  return NodePlacement::Of(node, &parent);
}

namespace {

Camera* FindCameraIn(const Node& node) {
  // An inactive node hides its whole subtree from the search.
  if (!node.activeInHierarchy()) return nullptr;
  if (auto* camera = node.GetComponent<Camera>()) return camera;
  for (const auto& child : node.children())
    if (Camera* camera = FindCameraIn(*child)) return camera;
  return nullptr;
}

}  // namespace

Camera* FindCamera(Engine& engine) {
  for (const auto& screen : engine.screens().loaded())
    for (const auto& root : screen->roots())
      if (Camera* camera = FindCameraIn(*root)) return camera;
  return nullptr;
}

SceneView SceneView::Of(Engine& engine) {
  SceneView view;
  const Display& d = engine.display();
  view.displayWidth = static_cast<float>(d.width);
  view.displayHeight = static_cast<float>(d.height);
  view.camera = FindCamera(engine);
  const float halfHeight = view.camera ? view.camera->orthographicSize : kFallbackOrthographicSize;
  // A 720 pixel display with the fallback half height of 8 gives 720 / 16 = 45. The value 1 stands
  // in when either height is not positive, which keeps the divisions here and in ScreenToWorld
  // away from zero.
  view.ppu = halfHeight > 0 && d.height > 0 ? view.displayHeight / (2 * halfHeight) : 1;
  return view;
}

Vec2 SceneView::WorldToScreen(Vec2 world) const {
  if (camera) {
    const Vec3 s = camera->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  // At 45 pixels per unit and a width of 1280, world x 2 lands on 730; ScreenToWorld undoes the
  // same steps in reverse.
  return {world.x * ppu + displayWidth * 0.5f, world.y * ppu + displayHeight * 0.5f};
}

Vec2 SceneView::ScreenToWorld(Vec2 screen) const {
  if (camera) {
    const Vec3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
  }
  return {(screen.x - displayWidth * 0.5f) / ppu, (screen.y - displayHeight * 0.5f) / ppu};
}

}  // namespace engine
