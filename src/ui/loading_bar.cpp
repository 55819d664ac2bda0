/*
 * Turns the scene controller's start, progress and complete events into a panel's visibility, a
 * bar's width and a percentage text. The handlers are connected in Awake and released in
 * OnDestroy. progress_ returns to 0 at each start and keeps its last value after completion.
 */
#include "ui/loading_bar.h"

#include <algorithm>
#include <string>

#include "engine/node.h"
#include "engine/ui.h"
#include "scenes/scene_controller.h"

namespace {
using Plain = engine::Event<>::Listener;
using Count = engine::Event<int>::Listener;
}  // namespace

void LoadingBar::Awake() {
  Instance = this;
  onStart_ = engine::Connection(SceneController::onStartEvent,
                                Plain::Bind<&LoadingBar::OnStart>(this));
  onProgress_ = engine::Connection(SceneController::onProgressEvent,
                                   Count::Bind<&LoadingBar::OnProgress>(this));
  onComplete_ = engine::Connection(SceneController::onCompleteEvent,
                                   Plain::Bind<&LoadingBar::OnComplete>(this));
  if (panel) panel->SetActive(false);
  OnProgress(0);
}

void LoadingBar::OnDestroy() {
  onStart_.Reset();
  onProgress_.Reset();
  onComplete_.Reset();
  if (Instance == this) Instance = nullptr;
}

bool LoadingBar::shown() const { return panel && panel->activeInHierarchy(); }

void LoadingBar::OnStart() {
  // Reset before the panel appears, so it does not come up with the previous load's width.
  OnProgress(0);
  if (panel) panel->SetActive(true);
}

void LoadingBar::OnProgress(int value) {
  // The clamp keeps the bar within its full width: 150 counts as 100, and 42 with a fullWidth of 6
  // gives 2.52.
  progress_ = std::clamp(value, 0, 100);
  if (fill) fill->SetSize({fullWidth * static_cast<float>(progress_) / 100, fill->size().y});
  if (label) label->text = std::to_string(progress_) + "%";
}

void LoadingBar::OnComplete() {
  if (panel) panel->SetActive(false);
}
