// The lobby in the composed game: the desktop start brings it up with the stored switch
// values, the switches keep the settings through the SettingManager, Play swaps in the
// gameplay screen through the screen controller; and the bot driver's view of it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bot_driver.h"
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

using app::Json;

// Runs the composed game up to the lobby and keeps pointers to the lobby's parts. Stored values
// have to be in the prefs before StartAtLobby(), because the switches take theirs from the report
// made at the start. The members stand in order of dependence: the game is built from the host and
// the options, and is destroyed before them.
struct UiLobbyTest : ::testing::Test {
  // The game as the desktop starts it: at the catalogue's start screen, the lobby.
  void StartAtLobby() {
    game.context().startSceneOverride.clear();
    game.Configure();
    game.Start();
    ASSERT_TRUE(game.RunUntilReady());
    lobby = app::FindLobby(host.engine);
    ASSERT_NE(lobby.menu, nullptr);
  }
  // -1 tells a key that was never written from a stored 0 or 1.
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

  engine::HeadlessHost host;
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
  // Nothing is stored for sound, so this is its default: on.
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
  // Each click reverses the value shown at the start, and the stored value, the text and the
  // picture have to follow together. Music held 2 before; switching it on writes a plain 1.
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
  // Writing the pref alone moves nothing: the switch stays on until a manager reports the new 0.
  ASSERT_TRUE(lobby.music->isOn());
  StartAManagerFor(SettingType::MUSIC);
  EXPECT_FALSE(lobby.music->isOn());
  EXPECT_TRUE(lobby.sound->isOn());
}

TEST_F(UiLobbyTest, PlaySwapsTheLobbyForTheGameOnceAndTheSwitchesLetGo) {
  StartAtLobby();
  // Counted while the lobby is up; its three switches account for the drop of 3 checked below.
  const std::size_t listeners = SettingManager::OnSettingValueLoaded.Count();
  ASSERT_TRUE(lobby.play->Click());
  EXPECT_FALSE(lobby.play->interactable);  // a second press starts no second change
  EXPECT_FALSE(lobby.play->Click());
  // Waits at most 300 frames for the gameplay screen; the null check after the loop turns a
  // timeout into a failure.
  for (int i = 0; i < 300 && !app::FindGameplay(host.engine).game; ++i) host.Frame();
  const GameManager* game = app::FindGameplay(host.engine).game;
  ASSERT_NE(game, nullptr);
  // Two more frames give the manager just found time to load its level.
  host.Frames(2);
  EXPECT_TRUE(game->levelLoaded());
  EXPECT_FALSE(host.engine.screens().IsLoaded(app::kLobbyScreen));
  EXPECT_EQ(SceneController::Instance->currentSceneName, app::kGameplayScreen);
  EXPECT_EQ(LobbyMenu::Instance, nullptr);
  EXPECT_EQ(SettingManager::OnSettingValueLoaded.Count(), listeners - 3);
  StartAManagerFor(SettingType::SOUND);  // its report reaches nothing freed
}

std::vector<Json> Lines(const std::string& text) {
  std::vector<Json> out;
  std::istringstream in(text);
  // Each output line has to be a complete JSON value of its own; parse() throws on anything else
  // and so fails the test.
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
  return out;
}

TEST(UiLobbyBotTest, TheBotVisitsTheLobbyFlipsASwitchAndPlays) {
  engine::HeadlessHost host;
  app::AppOptions options;
  options.headless = true;
  app::GameApp game(host, options);
  // Twelve commands go in and thirteen lines come out: one line comes before the first answer, so
  // lines[n] is the answer to command n.
  std::istringstream in(
      "{\"cmd\":\"tap\",\"button\":\"play\"}\n"     // 1: no lobby yet
      "{\"cmd\":\"screen\",\"type\":\"LOBBY\"}\n"   // 2
      "{\"cmd\":\"frames\",\"n\":50}\n"             // 3
      "{\"cmd\":\"state\"}\n"                       // 4: loading half way
      "{\"cmd\":\"wait\",\"seconds\":2}\n"          // 5
      "{\"cmd\":\"tap\",\"button\":\"sound\"}\n"    // 6
      "{\"cmd\":\"state\"}\n"                       // 7
      "{\"cmd\":\"tap\",\"button\":\"play\"}\n"     // 8
      "{\"cmd\":\"wait\",\"seconds\":3}\n"          // 9
      "{\"cmd\":\"state\"}\n"                       // 10
      "{\"cmd\":\"screen\",\"type\":\"SYSTEM\"}\n"  // 11
      "{\"cmd\":\"quit\"}\n");
  std::ostringstream out;
  {
    app::BotDriver driver(host, in, out);
    // installBot is optional, so modules without one are passed over. The hooks go in before the
    // game is configured and started.
    for (auto& m : game.modules())
      if (m.installBot) m.installBot(game.context(), driver);
    game.Configure();
    game.Start();
    ASSERT_TRUE(game.RunUntilReady());
    driver.Serve();
  }
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 13u) << out.str();
  EXPECT_EQ(lines[0]["ok"], true);
  EXPECT_EQ(lines[1]["clicked"], false);
  EXPECT_EQ(lines[2]["ok"], true);
  const Json& halfway = lines[4];
  EXPECT_EQ(halfway["loading"]["shown"], true);
  // Only a load under way is asked for, not an exact count after the 50 frames.
  EXPECT_GT(halfway["loading"]["progress"].get<int>(), 20);
  EXPECT_LT(halfway["loading"]["progress"].get<int>(), 80);
  // The current screen is already named Lobby while the lobby's parts cannot be found yet.
  EXPECT_EQ(halfway["screens"]["current"], "Lobby");
  EXPECT_EQ(halfway["lobby"], nullptr);  // not up yet
  EXPECT_EQ(lines[6]["clicked"], true);
  const Json& inLobby = lines[7];
  // The hidden bar keeps the 100 of its last load.
  EXPECT_EQ(inLobby["loading"], (Json{{"shown", false}, {"progress", 100}}));
  // Nothing was stored before this start, so music and vibration show their defaults, on and off;
  // sound is off because command 6 switched it from its default of on.
  EXPECT_EQ(
      inLobby["lobby"],
      (Json{{"playInteractable", true},
            {"sound", false},
            {"music", true},
            {"vibration", false},
            {"moreGamesShown", false}}));  // the bundled cross-promotion record is inactive
  EXPECT_EQ(inLobby["settings"]["sound"], false);
  EXPECT_EQ(inLobby["level"], nullptr);
  EXPECT_EQ(lines[8]["clicked"], true);
  const Json& playing = lines[10];
  EXPECT_EQ(playing["screens"]["current"], "Gameplay");
  EXPECT_EQ(playing["lobby"], nullptr);
  EXPECT_EQ(playing["hud"]["caption"], "Level 01");
  // A refused screen type is answered with an error that names it, and the driver still goes on to
  // the quit command.
  EXPECT_EQ(lines[11]["ok"], false);
  EXPECT_NE(lines[11]["error"].get<std::string>().find("SYSTEM"), std::string::npos);
}

}  // namespace
