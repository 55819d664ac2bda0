#include "engine/pointer_buttons.h"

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

// Depth first in drawing order; the last hit is the topmost. Overlay subtrees are drawn after
// every screen, so they are searched after them too (`overlays` collects them on the way).
void Search(const Node& node, const NodePlacement* parent, bool blocked, Vec2 world, Button*& hit,
            std::vector<const Node*>* overlays) {
  if (!node.activeSelf()) return;
  const auto* group = node.GetComponent<UIGroup>();
  if (overlays && group && group->overlay) {
    overlays->push_back(&node);
    return;
  }
  const NodePlacement placement = NodePlacement::Of(node, parent);
  if (group && !group->blocksRaycasts) blocked = true;
  if (!blocked)
    if (auto* button = node.GetComponent<Button>(); button && !button->destroyed())
      if (placement.Rect(node, node.size()).Contains(world)) hit = button;
  for (const auto& child : node.children())
    Search(*child, &placement, blocked, world, hit, overlays);
}

}  // namespace

Button* PointerButtons::ButtonAt(Engine& engine, Vec2 screen) {
  const Vec2 world = SceneView::Of(engine).ScreenToWorld(screen);
  Button* hit = nullptr;
  std::vector<const Node*> overlays;
  for (const auto& s : engine.screens().loaded())
    for (const auto& root : s->roots()) Search(*root, nullptr, false, world, hit, &overlays);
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
