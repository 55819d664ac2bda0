/*
 * Builds the lobby's nodes in code and returns pointers to the parts a caller needs. One helper
 * makes all three setting rows, each ending in a SettingToggle that is handed its button, image
 * and text. Gallery is wired here by a direct subscription, while the Play and "More games"
 * buttons are handed to components added to the root at the end, once those buttons exist.
 */
#include "lobby_screen.h"

#include <string>

#include "crosspromo/more_games_button.h"
#include "engine/camera.h"
#include "engine/ui.h"
#include "gameplay_screen.h"
#include "scene_element.h"
#include "scenes/scene_controller.h"
#include "settings/setting_types.h"
#include "ui/lobby_menu.h"
#include "ui/setting_toggle.h"

namespace app {

namespace {

// A row: the setting's name on the left, the switch (picture, ON/OFF) on the right.
SettingToggle& MakeToggle(engine::Node& parent, const char* name, SettingType type, float y) {
  engine::Node& row = Element(parent, name, {0, y, 0}, {7, 1.2f});
  auto& caption = Element(row, "Caption", {-1.5f, 0, 0}, {3.5f, 1}).AddComponent<engine::Text>();
  caption.text = name;
  caption.fontSize = 0.55f;
  engine::Node& knob = Element(row, "Switch", {2, 0, 0}, {2, 1});
  auto& image = knob.AddComponent<engine::Image>();
  auto& button = knob.AddComponent<engine::Button>();
  auto& state = Element(knob, "State", {}, {2, 1}).AddComponent<engine::Text>();
  state.fontSize = 0.45f;
  // The toggle sits on the row and points at components of the row's own descendants, so these are
  // created before it.
  auto& toggle = row.AddComponent<SettingToggle>();
  toggle.settingType = type;
  toggle.button = &button;
  toggle.stateImage = &image;
  toggle.stateText = &state;
  toggle.onSprite = {"switch_on", 2, 1};
  // Both sprites are 2 by 1, the size of the Switch node, so either state fills the same area.
  toggle.offSprite = {"switch_off", 2, 1};
  return toggle;
}

}  // namespace

LobbyParts BuildLobbyScreen(engine::Screen& screen) {
  LobbyParts parts;
  parts.camera =
      &screen.CreateRoot("Camera").AddComponent<engine::Camera>(BoardLayout::kOrthographicSize);

  engine::Node& root = screen.CreateRoot("Lobby");
  auto& title = Element(root, "Title", {0, 5, 0}, {8, 1.5f}).AddComponent<engine::Text>();
  title.text = "OneStroke";
  title.fontSize = 1.2f;

  engine::Node& play = Element(root, "Play", {0, 1.5f, 0}, {4, 1.6f});
  play.AddComponent<engine::Image>().sprite = {"button_play", 4, 1.6f};
  parts.play = &play.AddComponent<engine::Button>();
  auto& playLabel = Element(play, "Label", {}, {4, 1.6f}).AddComponent<engine::Text>();
  playLabel.text = "Play";
  playLabel.fontSize = 0.7f;
  playLabel.color = {1, 1, 1, 1};

  engine::Node& gallery = Element(root, "Gallery", {0, -6.3f, 0}, {4, 1.3f});
  gallery.AddComponent<engine::Image>().sprite = {"button_gallery", 4, 1.3f};
  parts.gallery = &gallery.AddComponent<engine::Button>();
  // The handler captures nothing, so it depends on no object of this screen.
  parts.gallery->onClick.Subscribe([] { SceneController::LoadScene(SceneType::GALLERY); });

  // Rows are 1.2 high and 1.5 apart (-1.5, -3, -4.5), which leaves a gap of 0.3 between
  // neighbours.
  parts.sound = &MakeToggle(root, "Sound", SettingType::SOUND, -1.5f);
  parts.music = &MakeToggle(root, "Music", SettingType::MUSIC, -3);
  parts.vibration = &MakeToggle(root, "Vibration", SettingType::VIBRATION, -4.5f);

  // Shown only while the cross-promotion record is active; raises the panel.
  engine::Node& more = Element(root, "MoreGames", {0, -6.3f, 0}, {4, 1.2f});
  more.AddComponent<engine::Image>().color = {0.29f, 0.47f, 0.75f, 1};
  parts.moreGames = &more.AddComponent<engine::Button>();
  auto& moreLabel = Element(more, "Label", {}, {4, 1.2f}).AddComponent<engine::Text>();
  moreLabel.text = "More games";
  moreLabel.fontSize = 0.55f;
  moreLabel.color = {1, 1, 1, 1};
  more.SetActive(CrossPromo::MoreGamesButton::Wanted());

  parts.menu = &root.AddComponent<LobbyMenu>();
  parts.menu->playButton = parts.play;
  // Placed on the root rather than on the button's node, which may just have been made inactive.
  // The button is assigned after AddComponent returns, so the component's constructor cannot use
  // it.
  root.AddComponent<CrossPromo::MoreGamesButton>().button = parts.moreGames;
  return parts;
}

}  // namespace app
