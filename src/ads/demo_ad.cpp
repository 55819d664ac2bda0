/*
 * Shows and hides the single placeholder ad and redraws its texts and close button from the real
 * time elapsed since ShowAd. ShowAd and HideAd switch the panel, the per-frame updates and the
 * pointer capture together; Refresh derives the rest on each update.
 */
#include "ads/demo_ad.h"

#include <cmath>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"

void DemoAd::Awake() {
  Instance = this;
  if (closeButton)
    close_ = engine::Connection(closeButton->onClick,
                                engine::Delegate<void()>::Bind<&DemoAd::OnCloseClicked>(this));
}

void DemoAd::OnDestroy() {
  close_.Reset();
  engine().SetPointerCapture(this, false);
  if (Instance == this) Instance = nullptr;
}

void DemoAd::OnCloseClicked() {
  engine::Log::Info("DemoAd Hide");
  // Hidden before the callback runs, so an ad the callback opens is not hidden again by this
  // click.
  HideAd();
  if (callback) {
    std::function<void()> call = callback;  // it stays set: a later click calls it again
    call();
  }
}

bool DemoAd::ShowAd(std::function<void()> action, const DemoAdContent& content) {
  DemoAd* self = Instance;
  if (self == nullptr) {
    engine::Log::Error("DemoAd: no placeholder ad in the scene: the ad cannot be shown");
    return false;
  }
  if (self->canvasGroup) {
    self->canvasGroup->alpha = 1;
    self->canvasGroup->blocksRaycasts = true;
    self->canvasGroup->interactable = true;
  }
  // An earlier action still stored is replaced without being called.
  self->callback = std::move(action);
  self->content_ = content;
  self->shownAt_ = self->engine().realTime();
  self->shown_ = true;
  self->SetUpdateEveryFrame(true);  // the countdown moves with real time
  self->engine().SetPointerCapture(self, true);
  self->Refresh();
  return true;
}

void DemoAd::HideAd() {
  DemoAd* self = Instance;
  if (self == nullptr) return;
  if (self->canvasGroup) {
    self->canvasGroup->alpha = 0;
    self->canvasGroup->blocksRaycasts = false;
    self->canvasGroup->interactable = false;
  }
  self->shown_ = false;
  self->SetUpdateEveryFrame(false);
  self->engine().SetPointerCapture(self, false);
}

bool DemoAd::shown() { return Instance && Instance->shown_; }

engine::Button* DemoAd::CloseButton() { return Instance ? Instance->closeButton : nullptr; }

void DemoAd::Update() {
  if (shown_) Refresh();
}

void DemoAd::Refresh() {
  const double elapsed = engine().realTime() - shownAt_;
  // The small margin keeps a rounding error from locking the button past its time.
  if (closeButton) closeButton->interactable = elapsed + 1e-6 >= content_.closeAfterSeconds;
  if (titleText) titleText->text = content_.title;
  if (countdownText) {
    if (content_.countdownSeconds <= 0) {
      // Relies on the button state set above.
      countdownText->text = closeButton && !closeButton->interactable ? "Please wait" : "";
    } else {
      const double left = content_.countdownSeconds - elapsed;
      // Rounded up, so a 5 s countdown with 1.2 s elapsed leaves 3.8 and shows 4; the margin keeps
      // a rounding error such as 3.0000001 from showing 4 instead of 3.
      countdownText->text =
          left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-6))) + " s"
                   : "Reward earned";
    }
  }
}
