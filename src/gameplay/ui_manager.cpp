/*
 * Drives the level screen's caption, buttons, done icon and confetti through one cycle per level.
 * Setup resets them for play, and ShowCompleteMenu swaps the hint button for the next button.
 * Clicks are passed on as events; a hint's answer may come back later through a callback, which
 * setupSerial_, hintLocked_ and self_ keep from acting on a changed screen.
 */
#include "gameplay/ui_manager.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"

using Click = engine::Delegate<void()>;

std::string UIManager::Caption(int level) {
  char text[32];
  // Pads to two digits: 7 gives "Level 07", 123 gives "Level 123".
  std::snprintf(text, sizeof text, "Level %02d", level);
  return text;
}

void UIManager::SetShown(engine::Component* element, bool shown) {
  if (element) element->node().SetActive(shown);
}

void UIManager::Start() {
  self_ = std::make_shared<UIManager*>(this);
  if (nextButton) nextButton->onClick.Subscribe(Click::Bind<&UIManager::OnNextClicked>(this));
  if (hintButton) hintButton->onClick.Subscribe(Click::Bind<&UIManager::OnHintClicked>(this));
}

void UIManager::OnDestroy() {
  // The buttons are children of the HUD and are already gone with their click lists.
  if (self_) *self_ = nullptr;
  // Pending hint callbacks hold only a weak_ptr to this, so a late answer finds nothing and
  // returns.
  self_.reset();
}

void UIManager::Setup(int level) {
  ++setupSerial_;
  hintLocked_ = false;
  if (levelText) levelText->text = Caption(level);
  SetShown(confetti, false);
  SetShown(nextButton, false);
  if (doneIcon) doneIcon->SetActive(false);
  SetShown(hintButton, true);
  if (hintButton) hintButton->interactable = true;  // never dead for the run
  if (nextButton) {
    engine::Node& next = nextButton->node();
    engine().tweens().Kill(&next);
    engine::Scale(next, 0, 0);
  }
}

// Holds until the next Setup; a hint answered meanwhile cannot enable the button again.
void UIManager::LockHint() {
  hintLocked_ = true;
  if (hintButton) hintButton->interactable = false;
}

void UIManager::ShowCompleteMenu() {
  SetShown(hintButton, false);
  if (doneIcon) doneIcon->SetActive(true);
  SetShown(nextButton, true);
  if (nextButton) {
    engine::Node& next = nextButton->node();
    // Stops a pop or pulse left from before, which would compete for the same scale.
    engine().tweens().Kill(&next);
    engine::Scale(next, 0, 0);
    engine::TweenOptions pop;
    pop.delay = kNextPopDelay;
    pop.ease = engine::Ease::OutBack;
    // The pulse starts only when the pop has ended, so the two never run together.
    pop.onComplete = [&next] {
      engine::TweenOptions pulse;
      pulse.loops = -1;
      pulse.loopType = engine::LoopType::Yoyo;
      engine::Scale(next, kNextPulseScale, kNextPulseSeconds, pulse);
    };
    engine::Scale(next, 1, kNextPopSeconds, pop);
  }
  if (confetti) {
    SetShown(confetti, true);
    confetti->Play();
  }
  completeMenuShown_.Raise();
}

void UIManager::OnNextClicked() {
  next_.Raise();
  // Done after the listeners, so the button ends hidden whatever they did to it.
  SetShown(nextButton, false);
}

void UIManager::OnHintClicked() {
  if (!hintButton || hintLocked_) return;
  hintButton->interactable = false;
  if (hint_.Empty()) return;
  std::weak_ptr<UIManager*> weak = self_;
  // If the click came at serial 3 and Setup has since made it 4, the answer is ignored.
  const std::uint64_t serial = setupSerial_;
  hint_.Raise([weak, serial](bool isDone) {
    const auto self = weak.lock();
    if (!self || !*self) return;  // the HUD is gone
    UIManager& ui = **self;
    if (!ui.hintButton || ui.setupSerial_ != serial || ui.hintLocked_) return;  // another level
    ui.hintButton->interactable = true;
    SetShown(ui.hintButton, !isDone);
  });
}
