// The lobby: Play and the three switches for sound, music and vibration, under the same
// portrait camera as the gameplay screen. Play asks the screen controller for the gameplay
// screen; the switches keep the settings through the SettingManager.
//
// Layout (world units, 9 x 16 visible): the title near the top, Play in the middle, the
// switches in a column below it.
#pragma once

#include "engine/engine.h"

namespace engine {
class Button;
}
class LobbyMenu;
class SettingToggle;

namespace app {

inline constexpr const char* kLobbyScreen = "Lobby";

void BuildLobbyScreen(engine::Screen& screen);

// The lobby's parts, found on the loaded screen; all null when it is not loaded.
struct LobbyParts {
  LobbyMenu* menu = nullptr;
  engine::Button* play = nullptr;
  SettingToggle* sound = nullptr;
  SettingToggle* music = nullptr;
  SettingToggle* vibration = nullptr;
  engine::Button* moreGames = nullptr;  // shown only while the cross-promotion record is active
};
LobbyParts FindLobby(engine::Engine& engine);

}  // namespace app
