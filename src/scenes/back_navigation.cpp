#include "scenes/back_navigation.h"

#include "engine/engine.h"
#include "scenes/scene_controller.h"

void BackNavigation::Awake() { Instance = this; }

void BackNavigation::Start() {
  onStart_ = engine::Connection(SceneController::onStartEvent, [this] { changing_ = true; });
  onComplete_ =
      engine::Connection(SceneController::onCompleteEvent, [this] { changing_ = false; });
}

void BackNavigation::OnDestroy() {
  onStart_.Reset();
  onComplete_.Reset();
  if (Instance == this) Instance = nullptr;
}

void BackNavigation::Update() {
  if (engine().input().back) Back();
}

bool BackNavigation::GoBack() { return Instance != nullptr && Instance->Back(); }

bool BackNavigation::Back() {
  SceneController* screens = SceneController::Instance;
  if (screens == nullptr || changing_ || homeScene == SceneType::NONE) return false;
  const auto home = screens->sceneData.GetSceneName(homeScene);
  if (!home || screens->currentSceneName.empty() || screens->currentSceneName == *home)
    return false;
  changing_ = true;  // until the controller's complete event
  SceneController::LoadScene(homeScene);
  return true;
}
