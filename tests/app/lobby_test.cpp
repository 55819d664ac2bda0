// The lobby in the composed game: the desktop start brings it up with the stored switch
// values, the switches keep the settings through the SettingManager, Play swaps in the
// gameplay screen through the screen controller. The bot driver's view of it is in
// tests/app/lobby_bot_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_app.h"
#include "gameplay/game_manager.h"
#include "gameplay_screen.h"
#include "lobby_screen.h"
#include "backends/headless/headless_host.h"
#include "engine/ui.h"
#include "scenes/scene_controller.h"
#include "settings/setting_manager.h"
#include "ui/loading_bar.h"
#include "ui/lobby_menu.h"
#include "ui/setting_toggle.h"

namespace {

struct UiLobbyTest : ::testing::Test {
  // The game as the desktop starts it: at the catalogue's start screen, the lobby.
  void StartAtLobby() {
    game.context().startSceneOverride.clear();
    game.Configure();
    game.Start();
    ASSERT_TRUE(game.RunUntilReady());
    lobby = game.context().parts.Get<app::LobbyParts>();
    ASSERT_NE(lobby.menu, nullptr);
  }
  int Stored(const char* key) { return host.prefs().GetInt(key, -1); }
  // A settings manager starting now reports the stored value of its one setting, as the
  // game's own reports all of them at its start.
  void StartAManagerFor(SettingType type) {
    host.engine.screens().Register("Report", [type](engine::Screen& s) {
      SettingData entry;
      entry.settingType = type;
      s.CreateRoot("Report").AddComponent<SettingManager>().settingDatas = {entry};
    });
    host.engine.screens().LoadNow("Report");
    host.Frame();
  }

  backends::headless::HeadlessHost host;
  app::AppOptions options;
  app::GameApp game{host, options};
  app::LobbyParts lobby;
};

TEST_F(UiLobbyTest, TheSwitchesShowTheStoredValuesAndKeepWhatTheyAreSetTo) {
  host.prefs().SetInt("setting_data_vibration", 1);
  host.prefs().SetInt("setting_data_music", 2);  // anything but 1 is off
  StartAtLobby();
  EXPECT_EQ(SceneController::Instance->currentSceneName, app::kLobbyScreen);
  EXPECT_FALSE(host.engine.screens().IsLoaded(app::kGameplayScreen));
  EXPECT_TRUE(lobby.sound->isOn());
  EXPECT_FALSE(lobby.music->isOn());
  EXPECT_TRUE(lobby.vibration->isOn());
  EXPECT_EQ(lobby.vibration->stateImage->sprite, lobby.vibration->onSprite);
  EXPECT_EQ(lobby.music->stateText->text, "OFF");

  struct Case {
    SettingToggle* toggle;
    const char* key;
    bool after;
  };
  for (const Case& c : {Case{lobby.sound, "setting_data_sound", false},
                        Case{lobby.music, "setting_data_music", true},
                        Case{lobby.vibration, "setting_data_vibration", false}}) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(c.toggle->button->Click());
    EXPECT_EQ(c.toggle->isOn(), c.after);
    EXPECT_EQ(Stored(c.key), c.after ? 1 : 0);
    EXPECT_EQ(c.toggle->stateText->text, c.after ? "ON" : "OFF");
    EXPECT_EQ(c.toggle->stateImage->sprite, c.after ? c.toggle->onSprite : c.toggle->offSprite);
  }
  ASSERT_TRUE(lobby.sound->button->Click());
  EXPECT_EQ(Stored("setting_data_sound"), 1);

  // A later load report for one setting moves only that switch.
  host.prefs().SetInt("setting_data_music", 0);
  ASSERT_TRUE(lobby.music->isOn());
  StartAManagerFor(SettingType::MUSIC);
  EXPECT_FALSE(lobby.music->isOn());
  EXPECT_TRUE(lobby.sound->isOn());
}

TEST_F(UiLobbyTest, PlaySwapsTheLobbyForTheGameOnceAndTheSwitchesLetGo) {
  StartAtLobby();
  const std::size_t listeners = SettingManager::OnSettingValueLoaded.Count();
  ASSERT_TRUE(lobby.play->Click());
  EXPECT_FALSE(lobby.play->interactable);  // a second press starts no second change
  EXPECT_FALSE(lobby.play->Click());
  const app::ScreenParts<app::GameplayParts> gameplay =
      this->game.context().parts.Of<app::GameplayParts>();
  for (int i = 0; i < 300 && !gameplay.get().game; ++i) host.Frame();
  const GameManager* game = gameplay.get().game;
  ASSERT_NE(game, nullptr);
  host.Frames(2);
  EXPECT_TRUE(game->levelLoaded());
  EXPECT_FALSE(host.engine.screens().IsLoaded(app::kLobbyScreen));
  EXPECT_EQ(SceneController::Instance->currentSceneName, app::kGameplayScreen);
  EXPECT_EQ(LobbyMenu::Instance, nullptr);
  EXPECT_FALSE(this->game.context().parts.Of<app::LobbyParts>().up());  // nothing points into it
  EXPECT_EQ(SettingManager::OnSettingValueLoaded.Count(), listeners - 3);
  StartAManagerFor(SettingType::SOUND);  // its report reaches nothing freed
}

}  // namespace
