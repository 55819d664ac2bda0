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

struct Hit {
  Button* button = nullptr;  // the topmost button, unless a panel is drawn over it
  bool ui = false;           // a button, a panel or an overlay is under the point
};

struct Deferred {
  int order;
  const Node* node;
  NodePlacement parent;
  bool hasParent;
  bool blocked;
};

// Depth first in drawing order; the last hit is the topmost. A group that blocks raycasts
// takes the point on its rectangle: what lies beneath it there is no longer hit, and a press
// there is the UI's. Groups with a
// sorting order are searched after the rest, in order, as the renderer draws them.
void Search(const Node& node, const NodePlacement* parent, bool blocked, Vec2 world, Hit& hit,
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
  // A blocking group (an overlay) and a PointerTarget (a panel) are the UI's on their
  // rectangle: no button beneath them there, and no stroke either.
  if (!blocked) {
    auto* button = node.GetComponent<Button>();
    if (button && button->destroyed()) button = nullptr;
    const auto* panel = node.GetComponent<PointerTarget>();
    if ((button || group || (panel && !panel->destroyed())) &&
        placement.Rect(node, node.size()).Contains(world))
      hit = {button, true};
  }
  for (const auto& child : node.children())
    Search(*child, &placement, blocked, world, hit, deferred);
}

Hit HitAt(Engine& engine, Vec2 screen) {
  const Vec2 world = SceneView::Of(engine).ScreenToWorld(screen);
  Hit hit;
  std::vector<Deferred> deferred;
  for (const auto& s : engine.screens().loaded())
    for (const auto& root : s->roots()) Search(*root, nullptr, false, world, hit, &deferred);
  std::stable_sort(deferred.begin(), deferred.end(),
                   [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
  for (const Deferred& d : deferred)
    Search(*d.node, d.hasParent ? &d.parent : nullptr, d.blocked, world, hit, nullptr);
  return hit;
}

template <void (PointerHandler::*Notify)()>
void Tell(Button* button) {
  if (!button || button->destroyed()) return;
  // Copied first: a handler may add or remove components.
  std::vector<PointerHandler*> handlers;
  for (const auto& component : button->node().components())
    if (auto* handler = dynamic_cast<PointerHandler*>(component.get())) handlers.push_back(handler);
  for (PointerHandler* handler : handlers) {
    try {
      (handler->*Notify)();
    } catch (const std::exception& e) {
      Log::Error(std::string("pointer notification: ") + e.what());
    }
  }
}

}  // namespace

Button* PointerButtons::ButtonAt(Engine& engine, Vec2 screen) {
  return HitAt(engine, screen).button;
}

bool PointerButtons::UiAt(Engine& engine, Vec2 screen) { return HitAt(engine, screen).ui; }

std::optional<Vec2> PointerButtons::CentreOf(Engine& engine, const Button& button) {
  if (button.destroyed() || !button.node().activeInHierarchy()) return std::nullopt;
  const Node& node = button.node();
  const Vec2 centre = PlacementOf(node).Rect(node, node.size()).centre();
  return SceneView::Of(engine).WorldToScreen(centre);
}

void PointerButtons::Route(Engine& engine, PointerState& pointer) {
  if (pointer.down) {
    const Hit hit = HitAt(engine, pointer.position);
    pressed_ = hit.button;
    captured_ = hit.ui;  // a press on a panel is the UI's too, with no button to click
    if (pressed_) {
      if (hovered_ != pressed_) Tell<&PointerHandler::OnPointerExit>(hovered_);
      hovered_ = nullptr;  // the press takes the hover
      const Node& node = pressed_->node();
      pressedRect_ = PlacementOf(node).Rect(node, node.size());
      inside_ = true;
      Tell<&PointerHandler::OnPointerDown>(pressed_);
    }
  }
  if (!captured_) {
    Hover(engine, pointer);
    return;
  }
  const bool released = pointer.up;
  pointer.down = pointer.held = pointer.up = false;
  const Vec2 world = SceneView::Of(engine).ScreenToWorld(pointer.position);
  const bool over = pressed_ && pressedRect_.Contains(world);
  if (pressed_ && inside_ != over) {
    inside_ = over;  // sliding off looks released; coming back looks pressed again
    if (over)
      Tell<&PointerHandler::OnPointerDown>(pressed_);
    else
      Tell<&PointerHandler::OnPointerExit>(pressed_);
  }
  if (!released) return;
  captured_ = false;
  Button* pressed = std::exchange(pressed_, nullptr);
  Tell<&PointerHandler::OnPointerUp>(pressed);
  // Released within the rectangle the button had at the press (its press look may have
  // shrunk it since), with no other button drawn over it there.
  if (!pressed || !over) return;
  Button* top = ButtonAt(engine, pointer.position);
  if (top && top != pressed) return;
  Button* under = pressed;
  if (pointer.hovers) {
    hovered_ = under;  // the mouse still rests on it
    Tell<&PointerHandler::OnPointerEnter>(under);
  }
  if (!under->CanClick()) return;
  clicking_ = under;  // Forget clears it when a listener takes the button's screen down
  try {
    under->Click();
  } catch (const std::exception& e) {
    Log::Error(std::string("button click: ") + e.what());
  }
  if (Button* clicked = std::exchange(clicking_, nullptr)) clicked_.Raise(*clicked);
}

void PointerButtons::Hover(Engine& engine, const PointerState& pointer) {
  Button* under = pointer.hovers && !pointer.held ? ButtonAt(engine, pointer.position) : nullptr;
  if (under == hovered_) return;
  Button* left = std::exchange(hovered_, under);
  Tell<&PointerHandler::OnPointerExit>(left);
  Tell<&PointerHandler::OnPointerEnter>(under);
}

}  // namespace engine
