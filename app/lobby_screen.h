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
class Camera;
}  // namespace engine
class LobbyMenu;
class SettingToggle;

namespace app {

inline constexpr const char* kLobbyScreen = "Lobby";

// What the lobby's builder made, for whoever composes it (the lobby module keeps it while the
// screen is up: screen_parts.h).
struct LobbyParts {
  engine::Camera* camera = nullptr;
  LobbyMenu* menu = nullptr;
  engine::Button* play = nullptr;
  engine::Button* gallery = nullptr;  // the solved pictures
  SettingToggle* sound = nullptr;
  SettingToggle* music = nullptr;
  SettingToggle* vibration = nullptr;
  engine::Button* moreGames = nullptr;  // shown only while the cross-promotion record is active
};

LobbyParts BuildLobbyScreen(engine::Screen& screen);

}  // namespace app
