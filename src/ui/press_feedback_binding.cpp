/*
 * Walks node trees to add the effect to buttons, from a screen-built subscription made in Awake
 * and one pass over its own screen in Start.
 */
#include "ui/press_feedback_binding.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui.h"
#include "ui/button_effect.h"

void PressFeedbackBinding::Equip(engine::Node& node) {
  // The second test lets a subtree be walked again without stacking effects.
  if (node.GetComponent<engine::Button>() && !node.GetComponent<ButtonEffect>())
    node.AddComponent<ButtonEffect>();
  for (const auto& child : node.children()) Equip(*child);
}

void PressFeedbackBinding::Awake() {
  onBuilt_ = engine::Connection(engine().screens().OnBuilt, [](engine::Screen& screen) {
    for (const auto& root : screen.roots()) Equip(*root);
  });
}

void PressFeedbackBinding::Start() {
  for (const auto& root : node().screen()->roots()) Equip(*root);
}

void PressFeedbackBinding::OnDestroy() { onBuilt_.Reset(); }
