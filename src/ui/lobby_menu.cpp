#include "ui/lobby_menu.h"

#include "engine/ui.h"
#include "scenes/scene_controller.h"
#include "settings/setting_manager.h"

namespace {
using ClickListener = engine::Event<>::Listener;
}

void LobbyMenu::Awake() {
  Instance = this;
  if (playButton) playButton->onClick.Subscribe(ClickListener::Bind<&LobbyMenu::Play>(this));
}

void LobbyMenu::OnDestroy() {
  // The button lies in this component's subtree and is already gone with its listeners.
  if (Instance == this) Instance = nullptr;
}

void LobbyMenu::Play() {
  if (playButton) playButton->interactable = false;
  SettingManager::Play(AudioType::PLAY_BUTTON_CLICK, 1.0f);
  SceneController::LoadScene(SceneType::GAMEPLAY);
}
