/*
 * Carries a flag from the progress event to the complete menu: a qualifying level arms it, and the
 * menu event consumes it and opens the panel. The stored key is read when arming and written when
 * opening. A star press closes the panel after a short delay, the next event at once.
 */
#include "store/review_prompt.h"

#include <string>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/preferences.h"
#include "engine/ui.h"
#include "gameplay/ui_manager.h"
#include "hub/system_manager.h"
#include "ui/rate_start.h"
#include "ui/toast_message.h"
#include "util/prefs_save.h"

using CustomSystem::SystemManager;
using Plain = engine::Delegate<void()>;
using StarClick = engine::Delegate<void(int32_t)>;

void ReviewPrompt::Start() {
  progress_ = engine::Connection(
      SystemManager::OnProgressEvent,
      SystemManager::ProgressEventListener::Bind<&ReviewPrompt::OnProgress>(this));
  if (hud) {
    completeMenu_ = engine::Connection(hud->OnCompleteMenuShown,
                                       Plain::Bind<&ReviewPrompt::OnCompleteMenu>(this));
    next_ = engine::Connection(hud->OnNextEvent, Plain::Bind<&ReviewPrompt::OnNext>(this));
  }
  for (std::size_t i = 0; i < stars.size(); ++i) {
    if (stars[i] == nullptr) continue;
    // Slot 0 reports 1 and slot 4 reports 5; OnStar relies on this offset.
    stars[i]->SetData(static_cast<int32_t>(i + 1), "");
    stars[i]->SetActive(false);
    starClicks_[i] =
        engine::Connection(stars[i]->OnButtonClicked, StarClick::Bind<&ReviewPrompt::OnStar>(this));
  }
  if (caption) caption->text = kQuestion;
  if (panel) panel->SetActive(false);
}

void ReviewPrompt::OnDestroy() {
  for (auto& c : starClicks_) c.Reset();
  next_.Reset();
  completeMenu_.Reset();
  progress_.Reset();
}

bool ReviewPrompt::shown() const { return panel && panel->activeSelf(); }

void ReviewPrompt::OnProgress(ProgressType progressType, int32_t level, int32_t) {
  // Level 9 is ignored, while 10 and above arm the prompt, so a player already past 10 can still
  // get it.
  if (progressType != ProgressType::Complete || level < kAfterLevel) return;
  if (engine().prefs().GetInt(kShownKey, 0) != 0) return;
  pending_ = true;
}

void ReviewPrompt::OnCompleteMenu() {
  if (!pending_ || panel == nullptr) return;
  pending_ = false;
  PrefsSave::Write(engine().prefs(), kShownKey, 1);
  chosen_ = 0;
  for (RateStart* star : stars)
    if (star) star->SetActive(false);
  panel->SetActive(true);
}

void ReviewPrompt::OnNext() { Hide(); }

void ReviewPrompt::Hide() {
  // Drops the timer OnStar may have left running when the next event closes the panel first; the
  // name must match the one given to Invoke.
  CancelInvoke("Hide");
  if (panel) panel->SetActive(false);
}

void ReviewPrompt::OnStar(int32_t index) {
  // The chosen_ test ignores further presses while the panel lingers, so one showing reports a
  // single choice.
  if (!shown() || chosen_ != 0 || index < 1 || index > static_cast<int32_t>(stars.size())) return;
  chosen_ = index;
  // A choice of 3 fills slots 0 to 2 and clears 3 and 4.
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->SetActive(static_cast<int32_t>(i) < index);
  SystemManager::LogEvent("review_prompt", std::to_string(index));
  if (index >= kReviewFrom) {
    SystemManager::AskReview();
  } else {
    ToastMessage::Show(kThanks, {1, 1, 1, 1}, 2.0f, 0.3f);
  }
  Invoke("Hide", kHideAfter, [this] { Hide(); });
}
