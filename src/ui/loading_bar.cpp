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
  SceneController::onStartEvent.Subscribe(Plain::Bind<&LoadingBar::OnStart>(this));
  SceneController::onProgressEvent.Subscribe(Count::Bind<&LoadingBar::OnProgress>(this));
  SceneController::onCompleteEvent.Subscribe(Plain::Bind<&LoadingBar::OnComplete>(this));
  if (panel) panel->SetActive(false);
  OnProgress(0);
}

void LoadingBar::OnDestroy() {
  SceneController::onStartEvent.Unsubscribe(Plain::Bind<&LoadingBar::OnStart>(this));
  SceneController::onProgressEvent.Unsubscribe(Count::Bind<&LoadingBar::OnProgress>(this));
  SceneController::onCompleteEvent.Unsubscribe(Plain::Bind<&LoadingBar::OnComplete>(this));
  if (Instance == this) Instance = nullptr;
}

bool LoadingBar::shown() const { return panel && panel->activeInHierarchy(); }

void LoadingBar::OnStart() {
  OnProgress(0);
  if (panel) panel->SetActive(true);
}

void LoadingBar::OnProgress(int value) {
  progress_ = std::clamp(value, 0, 100);
  if (fill) fill->SetSize({fullWidth * static_cast<float>(progress_) / 100, fill->size().y});
  if (label) label->text = std::to_string(progress_) + "%";
}

void LoadingBar::OnComplete() {
  if (panel) panel->SetActive(false);
}
