// DrawCursor: sits on the drawing cursor's body (a moving circle collider) and reports every
// body the cursor begins to touch. It filters nothing: whoever listens decides what a touch
// means (the level controller hides a touched marker so it counts once per stroke).
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Node;
}

class DrawCursor : public engine::Component {
 private:
  engine::Event<engine::Node&> contact_;

 public:
  // The node of each body the cursor begins to touch, once per beginning of contact.
  const engine::Sink<engine::Node&> OnContact{contact_};

  void OnContactBegin(engine::Node& other) override;
};
