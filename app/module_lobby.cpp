// The lobby module: the lobby screen ("Lobby" in assets/scenes.json), the loading display on
// the permanent screen, and for the bot driver the lobby's buttons, the loading and lobby
// state sections and the `screen` command that changes screens through the screen controller.
//
// When the controller's start screen is the lobby (the desktop game), the game counts as
// started once the lobby is up; otherwise the gameplay module's condition (first level on the
// board) stands. This is decided when the permanent screen is built, after every module has
// registered its screens, because the gameplay module sets its condition there.
#include <memory>
#include <string>

#include "bot_driver.h"
#include "lobby_screen.h"
#include "modules.h"
#include "engine/node.h"
#include "engine/ui.h"
#include "scenes/scene_controller.h"
#include "ui/loading_bar.h"
#include "ui/lobby_menu.h"
#include "ui/setting_toggle.h"

namespace app {

namespace {

engine::Node& Element(engine::Node& parent, const char* name, engine::Vec3 at, engine::Vec2 size) {
  engine::Node& node = parent.CreateChild(name);
  node.SetLocalPosition(at);
  node.SetSize(size);
  return node;
}

// A panel in the middle of the screen: "Loading", a track and the fill growing along it.
void BuildLoadingBar(engine::Node& systemRoot) {
  constexpr float kTrack = 6;
  engine::Node& holder = systemRoot.CreateChild("Loading");
  engine::Node& panel = Element(holder, "Panel", {}, {7, 2.4f});
  panel.AddComponent<engine::Image>().color = {0.1f, 0.1f, 0.1f, 0.85f};
  auto& title = Element(panel, "Title", {0, 0.6f, 0}, {6, 0.8f}).AddComponent<engine::Text>();
  title.text = "Loading";
  title.fontSize = 0.5f;
  engine::Node& track = Element(panel, "Track", {0, -0.2f, 0}, {kTrack, 0.4f});
  track.AddComponent<engine::Image>().color = {0.35f, 0.35f, 0.35f, 1};
  engine::Node& fill = Element(track, "Fill", {-kTrack / 2, 0, 0}, {0, 0.4f});
  fill.SetPivot({0, 0.5f});
  fill.AddComponent<engine::Image>().color = {0.3f, 0.75f, 0.35f, 1};
  auto& label = Element(panel, "Percent", {0, -0.8f, 0}, {3, 0.5f}).AddComponent<engine::Text>();
  label.fontSize = 0.35f;
  auto& bar = holder.AddComponent<LoadingBar>();
  bar.panel = &panel;
  bar.fill = &fill;
  bar.label = &label;
  bar.fullWidth = kTrack;
}

Json LobbyState(engine::Engine& e) {
  const LobbyParts lobby = FindLobby(e);
  if (!lobby.menu) return nullptr;
  auto on = [](const SettingToggle* t) { return t && t->isOn(); };
  return Json{{"playInteractable", lobby.play && lobby.play->interactable},
              {"sound", on(lobby.sound)},
              {"music", on(lobby.music)},
              {"vibration", on(lobby.vibration)},
              {"moreGamesShown", lobby.moreGames && lobby.moreGames->node().activeInHierarchy()}};
}

}  // namespace

AppModule LobbyModule() {
  AppModule module;
  module.name = "lobby";

  module.registerScreens = [](AppContext& ctx) {
    ctx.engine().screens().Register(kLobbyScreen, BuildLobbyScreen);
  };

  module.buildSystem = [](AppContext& ctx, engine::Node& systemRoot) {
    BuildLoadingBar(systemRoot);
    const auto* controller = systemRoot.GetComponent<SceneController>();
    if (controller && controller->startScene == SceneType::LOBBY) {
      engine::Engine& e = ctx.engine();
      ctx.ready = [&e] {
        const LobbyMenu* menu = FindLobby(e).menu;
        return menu && menu->started();
      };
    }
  };

  module.installBot = [](AppContext& ctx, BotDriver& bot) {
    engine::Engine& e = ctx.engine();
    engine::HeadlessHost& host = bot.host();
    bot.AddButton("play", [&e] { return FindLobby(e).play; });
    auto toggle = [&e](SettingToggle* LobbyParts::*which) {
      return [&e, which]() -> engine::Button* {
        const SettingToggle* t = FindLobby(e).*which;
        return t ? t->button : nullptr;
      };
    };
    bot.AddButton("sound", toggle(&LobbyParts::sound));
    bot.AddButton("music", toggle(&LobbyParts::music));
    bot.AddButton("vibration", toggle(&LobbyParts::vibration));
    bot.AddButton("more_games", [&e] { return FindLobby(e).moreGames; });

    bot.AddCommand("screen", [&host](const Json& command, Json&) {
      const std::string name = BotDriver::String(command, "type");
      const auto type = ParseSceneType(name);
      if (!type || (*type != SceneType::LOBBY && *type != SceneType::GAMEPLAY))
        throw BotError("\"type\" must be \"LOBBY\" or \"GAMEPLAY\", not \"" + name + "\"");
      if (!SceneController::Instance) throw BotError("no screen controller is running");
      SceneController::LoadScene(*type);
      host.Frame();
    });
    bot.AddState("loading", [] {
      const LoadingBar* bar = LoadingBar::Instance;
      if (!bar) return Json(nullptr);
      return Json{{"shown", bar->shown()}, {"progress", bar->progress()}};
    });
    bot.AddState("lobby", [&e] { return LobbyState(e); });
  };
  return module;
}

}  // namespace app
