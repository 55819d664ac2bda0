/*
 * Turns the back key and GoBack requests into one screen change at a time. Update and GoBack both
 * end in Back, which picks the target, while the controller's events keep changing_ current.
 */
#include "scenes/back_navigation.h"

#include <string>

#include "engine/engine.h"
#include "scenes/scene_controller.h"

void BackNavigation::Awake() { Instance = this; }

void BackNavigation::Start() {
  onStart_ = engine::Connection(SceneController::onStartEvent, [this] { changing_ = true; });
  onComplete_ = engine::Connection(SceneController::onCompleteEvent, [this] { changing_ = false; });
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
  const auto lobby = screens->sceneData.GetSceneName(SceneType::LOBBY);
  const std::string& current = screens->currentSceneName;
  if (current.empty() || (lobby && current == *lobby)) return false;  // the lobby: nothing
  SceneType target = homeScene;
  const auto home = screens->sceneData.GetSceneName(target);
  // With the gallery as homeScene, a level leads to the gallery and the gallery leads to the
  // lobby.
  if (!home || current == *home) target = SceneType::LOBBY;  // from there on to the lobby
  if (!screens->sceneData.GetSceneName(target)) return false;
  // Set here because the controller raises its start event only after the old screen is unloaded;
  // a second press during the unload would otherwise pass.
  changing_ = true;  // until the controller's complete event
  SceneController::LoadScene(target);
  return true;
}
