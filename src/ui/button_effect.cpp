/*
 * Turns press and hover changes into scale animations on a single target node.
 */
#include "ui/button_effect.h"

#include "engine/engine.h"
#include "engine/ui.h"

void ButtonEffect::Start() {
  if (holder == nullptr) holder = &node();
}

void ButtonEffect::UpdateScale(bool active) { ScaleTo(active ? downScale : upScale); }

void ButtonEffect::ScaleTo(float scale) {
  engine::Node& target = holder ? *holder : node();  // a press before Start scales our node
  // Otherwise the earlier animation would go on setting the scale against the new one.
  engine().tweens().Kill(&target);
  engine::TweenOptions options;
  options.ease = easing;
  engine::Scale(target, scale, duration, options);
}
