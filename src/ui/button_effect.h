// ButtonEffect: press feedback. The control shrinks to downScale while pressed and springs
// back to upScale when released or when the pointer slides off it. Each change stops the
// running scale animation where it is, so a quick release starts from the current scale.
#pragma once

#include "engine/component.h"
#include "engine/tween.h"

namespace engine {
class Node;
}

class ButtonEffect : public engine::Component {
 public:
  // Scene data.
  engine::Ease easing = engine::Ease::OutBack;
  engine::Node* holder = nullptr;  // the node to scale; its own node when not set
  float downScale = 0.9f;
  float upScale = 1.0f;
  float duration = 0.1f;

  // The UI's pointer notifications for this control.
  void OnPointerDown() { UpdateScale(true); }
  void OnPointerUp() { UpdateScale(false); }
  void OnPointerExit() { UpdateScale(false); }

  void UpdateScale(bool active);

  void Start() override;
};
