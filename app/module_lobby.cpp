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
#include "engine/node.h"
#include "engine/ui.h"
#include "lobby_screen.h"
#include "modules.h"
#include "scenes/scene_controller.h"
#include "system_screen.h"
#include "ui/loading_bar.h"
#include "ui/lobby_menu.h"
#include "ui/setting_toggle.h"

namespace app {

namespace {

Json LobbyState(const LobbyParts& lobby) {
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
    const ScreenParts<LobbyParts> lobby = ctx.parts.Of<LobbyParts>();
    ctx.engine().screens().Register(
        kLobbyScreen, [lobby](engine::Screen& s) { lobby.Keep(s, BuildLobbyScreen(s)); });
  };

  module.buildSystem = [](AppContext& ctx, engine::Node& systemRoot) {
    LoadingBar& bar = BuildLoadingBar(systemRoot);
    ctx.parts.Of<LoadingParts>().Keep(*systemRoot.screen(), {&bar});
    const SceneController* controller = ctx.parts.Get<WidgetsParts>().screens;
    if (controller && controller->startScene == SceneType::LOBBY) {
      ctx.ready = [lobby = ctx.parts.Of<LobbyParts>()] {
        const LobbyMenu* menu = lobby.get().menu;
        return menu && menu->started();
      };
    }
  };

  module.installBot = [](AppContext& ctx, BotDriver& bot) {
    backends::headless::HeadlessHost& host = bot.host();
    const ScreenParts<LobbyParts> lobby = ctx.parts.Of<LobbyParts>();
    bot.AddButton("play", [lobby] { return lobby.get().play; });
    bot.AddButton("gallery", [lobby] { return lobby.get().gallery; });
    auto toggle = [lobby](SettingToggle* LobbyParts::*which) {
      return [lobby, which]() -> engine::Button* {
        const SettingToggle* t = lobby.get().*which;
        return t ? t->button : nullptr;
      };
    };
    bot.AddButton("sound", toggle(&LobbyParts::sound));
    bot.AddButton("music", toggle(&LobbyParts::music));
    bot.AddButton("vibration", toggle(&LobbyParts::vibration));
    bot.AddButton("more_games", [lobby] { return lobby.get().moreGames; });

    bot.AddCommand("screen", [&host](const Json& command, Json&) {
      const std::string name = BotDriver::String(command, "type");
      const auto type = ParseSceneType(name);
      if (!type || (*type != SceneType::LOBBY && *type != SceneType::GAMEPLAY &&
                    *type != SceneType::GALLERY))
        throw BotError("\"type\" must be \"LOBBY\", \"GAMEPLAY\" or \"GALLERY\", not \"" + name +
                       "\"");
      if (!SceneController::Instance) throw BotError("no screen controller is running");
      SceneController::LoadScene(*type);
      host.Frame();
    });
    bot.AddState("loading", [loading = ctx.parts.Of<LoadingParts>()] {
      const LoadingBar* bar = loading.get().bar;
      if (!bar) return Json(nullptr);
      return Json{{"shown", bar->shown()}, {"progress", bar->progress()}};
    });
    bot.AddState("lobby", [lobby] { return LobbyState(lobby.get()); });
  };
  return module;
}

}  // namespace app
