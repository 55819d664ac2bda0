/*
 * Drives the banner as a chain of tweens: Run starts the fade-in and the slide, and the slide's
 * completion starts the delayed tweens that take it away. Show only forwards to Instance. Each Run
 * first stops the tweens on both targets, so the latest message owns the cycle.
 */
#include "ui/toast_message.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace {
constexpr float kFadeIn = 0.2f;
constexpr float kSlideDelay = 0.1f;
constexpr float kLeave = 0.1f;
}  // namespace

void ToastMessage::Awake() { Instance = this; }

void ToastMessage::OnDestroy() {
  // The slide-in's completion refers to this component; the panel may outlive it.
  engine().tweens().Kill(holder);
  engine().tweens().Kill(canvasGroup);
  if (Instance == this) Instance = nullptr;
}

void ToastMessage::Show(std::string_view messageInfo, engine::Color color, float duration,
                        float speedDuration) {
  if (Instance == nullptr) return;
  Instance->Run(messageInfo, color, duration, speedDuration);
}

void ToastMessage::Run(std::string_view messageInfo, engine::Color color, float duration,
                       float speedDuration) {
  std::string text(messageInfo);
  if (messageText) {
    messageText->text = text;
    messageText->color = color;
  }
  auto& tweens = engine().tweens();
  tweens.Kill(holder);  // also cancels the leaving steps of an earlier toast
  tweens.Kill(canvasGroup);
  // The slide starts from the hidden position even if an earlier toast was in view; the opacity is
  // not reset.
  if (holder) holder->SetPivotY(hidePivot);
  if (canvasGroup) engine::Fade(*canvasGroup, 1.0f, kFadeIn);
  if (holder) {
    engine::TweenOptions slideIn;
    slideIn.delay = kSlideDelay;
    slideIn.onComplete = [this, duration] {
      engine::TweenOptions leave;
      // With a duration of 2 and a slide of 0.3 seconds, the panel is in at 0.4, starts to leave
      // at 2.4 and is gone at 2.5.
      leave.delay = duration;
      engine::PivotY(*holder, hidePivot, kLeave, leave);
      if (canvasGroup) engine::Fade(*canvasGroup, 0.0f, kLeave, leave);
    };
    engine::PivotY(*holder, showPivot, speedDuration, std::move(slideIn));
  }
  // Raised as the toast begins, before it has slid in.
  shown_.Raise(text);
}
