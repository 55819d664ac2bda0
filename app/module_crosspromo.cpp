// The cross-promotion module: the data manager (its local record from
// assets/remote/cross_promo.json) and the panel with its tiles on the permanent screen, drawn
// above every screen. The lobby's "More games" button (app/lobby_screen.cpp) raises
// SystemManager.CrossPromo(true) and shows only while the panel's record is active; the
// panel's close button raises CrossPromo(false). For the bot driver: the `hub` raise
// "CrossPromo", tile taps, the close button and the `crossPromo` state section.
#include <cmath>
#include <memory>
#include <string>

#include "bot_driver.h"
#include "crosspromo/cross_game.h"
#include "crosspromo/cross_promo_data_manager.h"
#include "crosspromo/cross_promo_manager.h"
#include "crosspromo/promo_pages.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/ui.h"
#include "hub/system_manager.h"
#include "modules.h"
#include "remote/bundled_defaults.h"
#include "system_screen.h"
#include "ui/group_layout.h"

namespace app {

using CrossPromo::CrossGame;
using CrossPromo::CrossGames;
using CrossPromo::CrossPromoDataManager;
using CrossPromo::CrossPromoManager;
using CrossPromo::PromoPages;

namespace {

engine::Button* PageButton(const char* name) {
  CrossPromoManager* panel = CrossPromoManager::Instance;
  engine::Node* button = panel ? panel->node().Find(std::string("Pages/") + name) : nullptr;
  return button ? button->GetComponent<engine::Button>() : nullptr;
}

CrossPromoManager* Panel() { return CrossPromoManager::Instance; }

engine::Button* CloseButton() {
  CrossPromoManager* panel = Panel();
  engine::Node* close = panel ? panel->node().FindChild("Close") : nullptr;
  return close ? close->GetComponent<engine::Button>() : nullptr;
}

Json CrossPromoState(engine::Engine& e) {
  Json state{{"storedVersion", e.prefs().GetInt(CrossPromoDataManager::kVersionKey, 0)}};
  if (const auto* data = CrossPromoDataManager::Instance; data && data->crossGames)
    state["record"] = {{"isActive", data->crossGames->isActive},
                       {"versionCode", data->crossGames->versionCode},
                       {"games", data->crossGames->crossGameData.size()}};
  const CrossPromoManager* panel = Panel();
  if (!panel) {
    state["panel"] = nullptr;
    return state;
  }
  Json tiles = Json::array();
  for (const CrossGame* tile : panel->Tiles()) {
    Json t{{"name", tile->node().name()},
           {"shown", tile->node().activeSelf()},
           {"caption", tile->gameName ? tile->gameName->text : std::string()},
           {"gameUrl", tile->crossGameData.gameUrl},
           {"iconLoaded", tile->iconLoaded()}};
    if (tile->gameIcon)
      t["icon"] = {{"picture", tile->gameIcon->sprite.name}, {"alpha", tile->gameIcon->alpha()}};
    tiles.push_back(std::move(t));
  }
  const PromoPages* pages = panel->node().GetComponent<PromoPages>();
  state["panel"] = {{"isActive", panel->isActive()},
                    {"alpha", panel->promoCanvas ? panel->promoCanvas->alpha : 0.0f},
                    {"catchingInput", panel->promoCanvas && panel->promoCanvas->blocksRaycasts},
                    {"page", pages ? pages->page() + 1 : 1},
                    {"pages", pages ? pages->pages() : 1},
                    {"tiles", std::move(tiles)}};
  return state;
}

}  // namespace

AppModule CrossPromoModule() {
  AppModule module;
  module.name = "crosspromo";
  auto local = std::make_shared<CrossGames>();

  module.configure = [local](AppContext& ctx) {
    try {
      *local = LoadBundledRecord<CrossGames>(ctx.options.assetsDir, "cross_promo");
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(e.what()) + "; cross promotion starts from an empty record");
      *local = CrossGames{};
    }
  };

  module.buildSystem = [local](AppContext&, engine::Node& systemRoot) {
    // The data manager first: the panel reads its Instance when it starts.
    engine::Node& data = systemRoot.CreateChild("CrossPromoData");
    data.AddComponent<CrossPromoDataManager>().crossGames = std::make_shared<CrossGames>(*local);
    BuildCrossPromoPanel(systemRoot);
  };

  module.installBot = [](AppContext& ctx, BotDriver& bot) {
    engine::Engine& e = ctx.engine();
    backends::headless::HeadlessHost& host = bot.host();
    bot.AddHubRaise("CrossPromo", [](const Json& c, Json&) {
      CustomSystem::SystemManager::CrossPromo(BotDriver::Bool(c, "status"));
    });
    bot.AddButton("promo_close", [] { return CloseButton(); });
    bot.AddButton("promo_previous", [] { return PageButton("Previous"); });
    bot.AddButton("promo_next", [] { return PageButton("Next"); });
    // {"cmd":"tap_tile","index":N} or {"cmd":"tap_tile","name":"..."}: a click on that tile.
    bot.AddCommand("tap_tile", [&host, &bot](const Json& c, Json& reply) {
      CrossPromoManager* panel = Panel();
      if (!panel) throw BotError("no cross-promotion panel");
      const auto tiles = panel->Tiles();
      CrossGame* tile = nullptr;
      if (c.contains("name")) {
        const std::string name = BotDriver::String(c, "name");
        for (CrossGame* t : tiles)
          if (t->node().name() == name) tile = t;
        if (!tile) throw BotError("no tile named \"" + name + "\"");
      } else {
        const double index = BotDriver::Number(c, "index", 0, 1e6);
        if (index != std::floor(index) || index >= static_cast<double>(tiles.size()))
          throw BotError("\"index\" must name one of the " + std::to_string(tiles.size()) +
                         " tiles");
        tile = tiles[static_cast<std::size_t>(index)];
      }
      // Through the pointer, as `tap`: a panel that does not catch input lets the press through.
      if (host.input.holding()) throw BotError("the pointer is held: send \"up\" before a tap");
      reply["clicked"] = bot.Tap(tile->actionButton);
    });
    bot.AddState("crossPromo", [&e] { return CrossPromoState(e); });
  };
  return module;
}

}  // namespace app
