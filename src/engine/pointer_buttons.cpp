#include "engine/pointer_buttons.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene_layout.h"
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
// sorting order are searched after the rest, in order, as the renderer draws them.
void Search(const Node& node, const NodePlacement* parent, bool blocked, Vec2 world, Button*& hit,
            std::vector<Deferred>* deferred) {
  if (!node.activeSelf()) return;
  const auto* group = node.GetComponent<UIGroup>();
  if (deferred && group && group->sortingOrder > 0) {
    deferred->push_back({group->sortingOrder, &node, parent ? *parent : NodePlacement{},
                         parent != nullptr, blocked});
    return;
  }
  const NodePlacement placement = NodePlacement::Of(node, parent);
  if (group && !group->blocksRaycasts) blocked = true;
  if (!blocked && group && placement.Rect(node, node.size()).Contains(world)) hit = nullptr;
  if (!blocked)
    if (auto* button = node.GetComponent<Button>(); button && !button->destroyed())
      if (placement.Rect(node, node.size()).Contains(world)) hit = button;
  for (const auto& child : node.children())
    Search(*child, &placement, blocked, world, hit, deferred);
}

}  // namespace

Button* PointerButtons::ButtonAt(Engine& engine, Vec2 screen) {
  const Vec2 world = SceneView::Of(engine).ScreenToWorld(screen);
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

std::optional<Vec2> PointerButtons::CentreOf(Engine& engine, const Button& button) {
  if (button.destroyed() || !button.node().activeInHierarchy()) return std::nullopt;
  const Node& node = button.node();
  const Vec2 centre = PlacementOf(node).Rect(node, node.size()).centre();
  return SceneView::Of(engine).WorldToScreen(centre);
}

void PointerButtons::Route(Engine& engine, PointerState& pointer) {
  if (pointer.down) {
    pressed_ = ButtonAt(engine, pointer.position);
    captured_ = pressed_ != nullptr;
  }
  if (!captured_) return;
  const bool released = pointer.up;
  pointer.down = pointer.held = pointer.up = false;
  if (!released) return;
  captured_ = false;
  Button* pressed = std::exchange(pressed_, nullptr);
  Button* under = pressed ? ButtonAt(engine, pointer.position) : nullptr;
  if (!under || under != pressed) return;
  if (!under->CanClick()) return;
  clicking_ = under;  // Forget clears it when a listener takes the button's screen down
  try {
    under->Click();
  } catch (const std::exception& e) {
    Log::Error(std::string("button click: ") + e.what());
  }
  if (Button* clicked = std::exchange(clicking_, nullptr)) clicked_.Raise(*clicked);
}

}  // namespace engine
