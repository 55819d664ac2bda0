// ButtonEffect: press feedback. The control shrinks to downScale while pressed and springs
// back to upScale when released or when the pointer slides off it. Each change stops the
// running scale animation where it is, so a quick release starts from the current scale. A
// hovering mouse (desktop) lifts it a little to hoverScale.
#pragma once

#include "engine/component.h"
#include "engine/pointer_buttons.h"
#include "engine/tween.h"

namespace engine {
class Node;
}

class ButtonEffect : public engine::Component, public engine::PointerHandler {
 public:
  // Scene data.
  engine::Ease easing = engine::Ease::OutBack;
  engine::Node* holder = nullptr;  // the node to scale; its own node when not set
  float downScale = 0.9f;
  float upScale = 1.0f;
  float duration = 0.1f;
  float hoverScale = 1.06f;  // under a hovering mouse (desktop)

  // The UI's pointer notifications for this control (the engine's hit test sends them).
  void OnPointerDown() override { UpdateScale(true); }
  void OnPointerUp() override { UpdateScale(false); }
  void OnPointerExit() override { UpdateScale(false); }
  void OnPointerEnter() override { ScaleTo(hoverScale); }

  void UpdateScale(bool active);

  void Start() override;

 private:
  void ScaleTo(float scale);
};
