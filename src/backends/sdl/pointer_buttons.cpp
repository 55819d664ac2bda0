#include "backends/sdl/pointer_buttons.h"

#include <algorithm>
#include <exception>
#include <vector>
#include <string>

#include "engine/camera.h"
#include "backends/sdl/scene_layout.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "engine/ui.h"

namespace engine {

namespace {

struct Deferred {
  int order;
  const Node* node;
  NodePlacement parent;
  bool hasParent;
  bool blocked;
};

// Depth first in drawing order; the last hit is the topmost. A group that blocks raycasts
// takes the point on its rectangle: what lies beneath it there is no longer hit. Groups with a
// sorting order are searched after the rest, in order, as they are drawn.
void Search(const Node& node, const NodePlacement* parent, bool blocked, Vec2 world, Button*& hit,
            std::vector<Deferred>* deferred) {
  if (!node.activeSelf()) return;
  const auto* group = node.GetComponent<UIGroup>();
  if (deferred && group && group->sortingOrder > 0) {
    deferred->push_back(
        {group->sortingOrder, &node, parent ? *parent : NodePlacement{}, parent != nullptr, blocked});
    return;
  }
  const NodePlacement placement = NodePlacement::Of(node, parent);
  if (group && !group->blocksRaycasts) blocked = true;
  if (!blocked && group && placement.Rect(node, node.size()).Contains(world)) hit = nullptr;
  if (!blocked)
    if (auto* button = node.GetComponent<Button>())
      if (placement.Rect(node, node.size()).Contains(world)) hit = button;
  for (const auto& child : node.children())
    Search(*child, &placement, blocked, world, hit, deferred);
}

}  // namespace

Button* PointerButtons::ButtonAt(Engine& engine, Vec2 screen) {
  Vec2 world;
  if (const Camera* camera = FindCamera(engine)) {
    const Vec3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    world = {w.x, w.y};
  } else {
    const Display& d = engine.display();
    const float ppu = d.height / (2 * kFallbackOrthographicSize);
    world = {(screen.x - d.width * 0.5f) / ppu, (screen.y - d.height * 0.5f) / ppu};
  }
  Button* hit = nullptr;
  std::vector<Deferred> deferred;
  for (const auto& s : engine.screens().loaded())
    for (const auto& root : s->roots()) Search(*root, nullptr, false, world, hit, &deferred);
  std::stable_sort(deferred.begin(), deferred.end(),
                   [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
  for (const Deferred& d : deferred)
    Search(*d.node, d.hasParent ? &d.parent : nullptr, d.blocked, world, hit, nullptr);
  return hit;
}

void PointerButtons::Update(Engine& engine) {
  const PointerState& pointer = engine.input().pointer;
  if (pointer.down) pressed_ = ButtonAt(engine, pointer.position);
  if (!pointer.up) return;
  Button* released = pressed_ ? ButtonAt(engine, pointer.position) : nullptr;
  const bool same = released && released == pressed_;
  pressed_ = nullptr;
  if (!same) return;
  try {
    released->Click();
  } catch (const std::exception& e) {
    Log::Error(std::string("button click: ") + e.what());
  }
}

}  // namespace engine
