// PressFeedbackBinding: every button of every screen gets the press feedback (ButtonEffect:
// it shrinks while held and lifts under a hovering mouse), unless its builder gave it one
// already, e.g. to scale only its face. Lives on the permanent screen: it equips each content
// screen as it is built, and the permanent screen's own buttons at its first frame, once every
// part of that screen has been built.
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Node;
}

class PressFeedbackBinding : public engine::Component {
 public:
  // Gives every button in `node`'s subtree that has none a ButtonEffect.
  static void Equip(engine::Node& node);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Connection onBuilt_;
};
