#include "ui/button_effect.h"

#include "engine/engine.h"
#include "engine/ui.h"

void ButtonEffect::Start() {
  if (holder == nullptr) holder = &node();
}

void ButtonEffect::UpdateScale(bool active) {
  engine::Node& target = holder ? *holder : node();  // a press before Start scales our node
  engine().tweens().Kill(&target);
  engine::TweenOptions options;
  options.ease = easing;
  engine::Scale(target, active ? downScale : upScale, duration, options);
}
