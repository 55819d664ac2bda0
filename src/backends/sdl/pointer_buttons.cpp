/*
 * Finds the button under the pointer by walking the node trees of the loaded screens, and clicks
 * it when press and release land on the same one. ButtonAt turns the pixel position into world
 * coordinates, then searches in two passes: ordinary nodes first, overlay groups after. Update
 * keeps the pressed button from the down frame to the up frame.
 */
#include "backends/sdl/pointer_buttons.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "backends/sdl/scene_layout.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "engine/ui.h"

namespace engine {

namespace {

// Depth first in drawing order; the last hit is the topmost. Overlay subtrees are drawn after
// every screen, so they are searched after them too.
void Search(const Node& node, const NodePlacement* parent, bool blocked, Vec2 world, Button*& hit,
            std::vector<const Node*>* overlays) {
  // An inactive node hides its whole subtree from the search.
  if (!node.activeSelf()) return;
  const auto* group = node.GetComponent<UIGroup>();
  if (overlays && group && group->overlay) {
    overlays->push_back(&node);
    return;
  }
  const NodePlacement placement = NodePlacement::Of(node, parent);
  // Passed down by value: descendants stay blocked whatever their own groups say, while siblings
  // are unaffected.
  if (group && !group->blocksRaycasts) blocked = true;
  if (!blocked)
    if (auto* button = node.GetComponent<Button>())
      if (placement.Rect(node, node.size()).Contains(world)) hit = button;
  for (const auto& child : node.children())
    Search(*child, &placement, blocked, world, hit, overlays);
}

}  // namespace

Button* PointerButtons::ButtonAt(Engine& engine, Vec2 screen) {
  Vec2 world;
  if (const Camera* camera = FindCamera(engine)) {
    const Vec3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    world = {w.x, w.y};
  } else {
    const Display& d = engine.display();
    // Pixels per world unit; the screen's centre maps to world (0, 0).
    const float ppu = d.height / (2 * kFallbackOrthographicSize);
    world = {(screen.x - d.width * 0.5f) / ppu, (screen.y - d.height * 0.5f) / ppu};
  }
  Button* hit = nullptr;
  std::vector<const Node*> overlays;
  for (const auto& s : engine.screens().loaded())
    for (const auto& root : s->roots()) Search(*root, nullptr, false, world, hit, &overlays);
  // The first pass stopped at these nodes, so the blocking and placement inherited from their
  // ancestors are worked out again. The null list makes nested overlays be searched in place.
  for (const Node* overlay : overlays) {
    bool blocked = false;
    for (const Node* n = overlay->parent(); n; n = n->parent())
      if (const auto* group = n->GetComponent<UIGroup>(); group && !group->blocksRaycasts)
        blocked = true;
    const NodePlacement parent =
        overlay->parent() ? PlacementOf(*overlay->parent()) : NodePlacement{};
    Search(*overlay, overlay->parent() ? &parent : nullptr, blocked, world, hit, nullptr);
  }
  return hit;
}

void PointerButtons::Update(Engine& engine) {
  const PointerState& pointer = engine.input().pointer;
  // A press on empty space stores null, so its release clicks nothing. Down and up in one frame
  // both count.
  if (pointer.down) pressed_ = ButtonAt(engine, pointer.position);
  if (!pointer.up) return;
  Button* released = pressed_ ? ButtonAt(engine, pointer.position) : nullptr;
  const bool same = released && released == pressed_;
  // Cleared before the click, so a throwing listener leaves no press behind.
  pressed_ = nullptr;
  if (!same) return;
  try {
    released->Click();
  } catch (const std::exception& e) {
    Log::Error(std::string("button click: ") + e.what());
  }
}

}  // namespace engine
