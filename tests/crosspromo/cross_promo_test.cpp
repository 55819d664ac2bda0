// Cross promotion in the composed game on the headless host: the local record from the assets,
// the remote "cross_promo" record, the stored version and the icon cache, the panel's tiles and
// fades, taps, and the lobby's More games.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "crosspromo/cross_game.h"
#include "crosspromo/cross_promo_data_manager.h"
#include "crosspromo/cross_promo_manager.h"
#include "engine/log.h"
#include "game_app.h"
#include "hub/system_manager.h"
#include "lobby_screen.h"
#include "screen_parts.h"
#include "scenes/scene_controller.h"

namespace {

namespace fs = std::filesystem;
using CrossPromo::CrossGame;
using CrossPromo::CrossGames;
using CrossPromo::CrossPromoDataManager;
using CrossPromo::CrossPromoManager;
using CustomSystem::SystemManager;

// Most cases here boot a whole GameApp on the headless host and then look at the live panel and
// the data manager through their static instances. Record makes the promotion data, AssetsWith
// writes it into a private copy of the assets, and Game scripts prefs, remote values and pictures
// before it starts the app, because startup reads them. Time moves only when a test asks the host
// for frames or seconds, so fades and downloads can be caught half way. Two cases build bare
// screens instead, to control when the panel appears and goes.
CrossGames Record(bool active, int version, std::vector<std::string> names) {
  CrossGames r;
  r.remoteKey = "cross_promo";
  r.isActive = active;
  r.versionCode = version;
  for (const auto& name : names)
    r.crossGameData.push_back(
        {name, "https://store.example/" + name, "https://cdn.example/" + name + ".png"});
  return r;
}

// The bundled assets, with the local cross-promotion record replaced.
fs::path AssetsWith(const CrossGames& local) {
  // The counter and the process id together give every call its own folder: the first ends in _0,
  // the next in _1. Tests that start several games in a loop, or processes running side by side,
  // therefore don't share files.
  static int n = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("onestroke_promo_" + std::to_string(getpid()) + "_" + std::to_string(n++));
  // Clears what an earlier process with the same id may have left behind.
  fs::remove_all(dir);
  fs::create_directories(dir / "remote");
  const fs::path assets = ONESTROKE_ASSETS_DIR;
  // A copy: the assets are read only from inside their folder, links out of it are refused.
  fs::copy(assets, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Written after the copy on purpose: in the other order overwrite_existing would put the bundled
  // record back.
  std::ofstream(dir / "remote" / "cross_promo.json") << engine::RecordToText(local);
  return dir;
}

// Owns one running game together with its host and assets folder. The constructor returns with the
// app ready and a further second played.
struct Game {
  // A negative stored value leaves the pref unset. A remote record, when given, replaces
  // remoteText, which exists for values that are not valid records. With neither, the server has
  // no value for the key.
  explicit Game(const CrossGames& local, const CrossGames* remote = nullptr, int stored = -1,
                std::string remoteText = {}) {
    options.assetsDir = AssetsWith(local);
    // Has to be set before Start, since the version comparison happens while the app comes up.
    if (stored >= 0) host.prefs().SetInt("cross_version_code", stored);
    if (remote) remoteText = engine::RecordToText(*remote);
    if (!remoteText.empty())
      host.services.remoteConfig.SetServerValues({{"cross_promo", remoteText}});
    // Icons of games named "Broken..." never answer.
    for (const auto& game : local.crossGameData)
      if (!game.gameName.starts_with("Broken"))
        host.services.images.SetImage(game.gameIconUrl, 64, 64, 0.5);
    app = std::make_unique<app::GameApp>(host, options);
    app->Configure();
    app->Start();
    // EXPECT rather than ASSERT, because the fatal macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(app->RunUntilReady());
    // The pictures are scripted to take 0.5 s, so after this second they have arrived.
    host.Seconds(1);
  }
  // The app goes first, while its host and its assets folder still exist.
  ~Game() {
    app.reset();
    fs::remove_all(options.assetsDir);
  }
  CrossPromoManager& panel() { return *CrossPromoManager::Instance; }
  // Reads node names in the order of Tiles(), so a comparison checks both which tiles exist and
  // their order.
  std::vector<std::string> TileNames() {
    std::vector<std::string> names;
    for (CrossGame* tile : panel().Tiles()) names.push_back(tile->node().name());
    return names;
  }
  // Counts over the host's whole life, startup included. The comparison adds 1 for each matching
  // call and 0 for the others.
  int ClearCalls() {
    int n = 0;
    for (const auto& call : host.services.images.Calls())
      n += call.op == backends::headless::ImageLoadRecord::Op::ClearCache;
    return n;
  }
  // Declared before app, so it is built earlier and outlives it.
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  std::unique_ptr<app::GameApp> app;
};

// The record does list two games, so the missing tiles come from isActive alone and not from an
// empty list.
TEST(CrossPromo, InactiveRecordBuildsNothingAndTheHubMovesNothing) {
  Game game(Record(false, 0, {"One", "Two"}));
  EXPECT_TRUE(game.TileNames().empty());
  SystemManager::CrossPromo(true);
  game.host.Seconds(1);
  EXPECT_EQ(game.panel().promoCanvas->alpha, 0);
  EXPECT_FALSE(game.panel().promoCanvas->blocksRaycasts);
}

TEST(CrossPromo, ThreeTilesInOrderWithTheirIconsAndFadesCatchInputOnlyWhenDone) {
  Game game(Record(true, 0, {"Alpha", "Voz Orud 2", "Gamma"}));
  EXPECT_EQ(game.TileNames(), (std::vector<std::string>{"Alpha", "Voz Orud 2", "Gamma"}));
  for (CrossGame* tile : game.panel().Tiles()) {
    EXPECT_TRUE(tile->iconLoaded());
    EXPECT_EQ(tile->gameName->text, tile->crossGameData.gameName);
    // The expected picture id is derived from this tile's own URL, so icons swapped between tiles
    // would fail here.
    EXPECT_EQ(tile->gameIcon->sprite.name, backends::headless::HeadlessImageLoader::PictureIdFor(
                                               tile->crossGameData.gameIconUrl));
    EXPECT_EQ(tile->gameIconSprite, tile->gameIcon->sprite);
  }
  auto& canvas = *game.panel().promoCanvas;
  SystemManager::CrossPromo(true);
  // 0.15 s lands inside the fade, where alpha is strictly between 0 and 1 and input must still
  // pass through.
  game.host.Seconds(0.15f);
  EXPECT_GT(canvas.alpha, 0);
  EXPECT_LT(canvas.alpha, 1);
  EXPECT_FALSE(canvas.blocksRaycasts);
  // Hidden again half way: the fade in stops where it is, and input stays off at the end.
  SystemManager::CrossPromo(false);
  // Long enough for the interrupted fade in to have finished had it kept running, which would show
  // as a visible or input-catching panel.
  game.host.Seconds(0.5f);
  EXPECT_EQ(canvas.alpha, 0);
  EXPECT_FALSE(canvas.blocksRaycasts);
  SystemManager::CrossPromo(true);
  game.host.Seconds(0.5f);
  EXPECT_EQ(canvas.alpha, 1);
  EXPECT_TRUE(canvas.blocksRaycasts);
}

TEST(CrossPromo, TileTapReportsTheEventThenOpensTheStorePage) {
  Game game(Record(true, 0, {"Voz Orud 2"}));
  // Both callbacks append to this one list, which is what makes their relative order testable.
  std::vector<std::string> order;
  engine::Connection log{
      SystemManager::OnLogEvent,
      SystemManager::LogEventListener::From([&](const std::string& name, const ParamMap& args) {
        order.push_back(name + (args.Empty() ? "" : " with params"));
      })};
  game.host.services.urlOpener.onOpen = [&](const backends::headless::UrlOpenRecord& r) {
    order.push_back("open " + r.url);
  };
  std::vector<std::string> clicked;
  CrossGame* tile = game.panel().Tiles().at(0);
  engine::Connection click{
      tile->OnGameClick,
      engine::Event<const CrossPromo::CrossGameData&>::Listener::From(
          [&](const CrossPromo::CrossGameData& d) { clicked.push_back(d.gameName); })};
  ASSERT_TRUE(tile->actionButton->Click());
  // An event with parameters would read "... with params", so this also checks that none are sent.
  // The URL reaches the opener with its spaces unchanged.
  EXPECT_EQ(order, (std::vector<std::string>{"cross_promo_voz_orud_2",
                                             "open https://store.example/Voz Orud 2"}));
  EXPECT_EQ(clicked, std::vector<std::string>{"Voz Orud 2"});
  // The callback refers to order, which is destroyed before game, so it is dropped while both
  // still exist.
  game.host.services.urlOpener.onOpen = nullptr;
}

TEST(CrossPromo, EventNamesArePlainLowerCaseAscii) {
  EXPECT_EQ(CrossPromo::CrossPromoEventName("Voz Orud 2"), "cross_promo_voz_orud_2");
  // Each space gives its own underscore; runs are not merged.
  EXPECT_EQ(CrossPromo::CrossPromoEventName("A  B"), "cross_promo_a__b");
  // Replacement works per byte: the two UTF-8 bytes of the accented letter and the exclamation
  // mark make three underscores.
  EXPECT_EQ(CrossPromo::CrossPromoEventName("Caf\xc3\xa9!"), "cross_promo_caf___");
}

TEST(CrossPromo, VersionRiseClearsTheCacheOnceAndEqualOrLowerChangeNothing) {
  struct Case {
    const char* name;
    int stored;  // -1: never stored
    int remote;
    int storedAfter;
    int clears;
  };
  // Only a remote version above the stored one writes the pref and clears the cache. In the lower
  // row 5 stays stored although 3 arrived.
  const Case cases[] = {
      {"rise from nothing", -1, 3, 3, 1},
      {"equal", 3, 3, 3, 0},
      {"lower", 5, 3, 5, 0},
      {"rise", 3, 4, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CrossGames remote = Record(true, c.remote, {"Remote"});
    Game game(Record(true, 0, {"Local"}), &remote, c.stored);
    EXPECT_EQ(game.host.prefs().GetInt("cross_version_code", 0), c.storedAfter);
    EXPECT_EQ(game.ClearCalls(), c.clears);
    // Holds in every row: the version decides about the cache and the stored number, not about
    // which record is used.
    EXPECT_EQ(CrossPromoDataManager::Instance->crossGames->crossGameData.at(0).gameName, "Remote");
    // The panel started before the remote record came and keeps the local one.
    EXPECT_EQ(game.TileNames(), std::vector<std::string>{"Local"});
  }
}

TEST(CrossPromo, ARemoteValueThatDoesNotDecodeKeepsTheLocalRecord) {
  engine::LogCapture log;
  // isActive is text where a bool is expected, while versionCode is well formed. A record taken
  // over in part would therefore show up as a stored 9.
  Game game(Record(true, 2, {"Local"}), nullptr, -1, R"({"isActive": "yes", "versionCode": 9})");
  EXPECT_EQ(CrossPromoDataManager::Instance->crossGames->crossGameData.at(0).gameName, "Local");
  // The load failed, so no version check ran, not even on the local record.
  EXPECT_EQ(game.host.prefs().GetInt("cross_version_code", 0), 0);
  EXPECT_EQ(game.ClearCalls(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "isActive"));
}

TEST(CrossPromo, IconsOnlyOverHttpsAndAFailedDownloadKeepsThePlaceholder) {
  CrossGames local = Record(true, 0, {"Secure", "Plain", "Broken one"});
  // Changed before Game is built, so the plain URL gets a scripted picture as well. Its
  // placeholder thus comes from the refusal and not from a missing picture.
  local.crossGameData[1].gameIconUrl = "http://cdn.example/plain.png";
  engine::LogCapture log;
  Game game(local);
  const auto tiles = game.panel().Tiles();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_TRUE(tiles[0]->iconLoaded());
  EXPECT_FALSE(tiles[1]->iconLoaded());
  EXPECT_EQ(tiles[1]->gameIcon->sprite.name, "icon_placeholder");
  EXPECT_FALSE(tiles[2]->iconLoaded());
  EXPECT_EQ(tiles[2]->gameIcon->sprite.name, "icon_placeholder");
  EXPECT_EQ(tiles[2]->gameIconSprite.name, "icon_placeholder");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "plain http is accepted only"));
  // The refusal comes before the loader: it must not even have been asked for the plain URL.
  for (const auto& call : game.host.services.images.Calls())
    EXPECT_NE(call.url, local.crossGameData[1].gameIconUrl);
}

TEST(CrossPromo, ATileDestroyedWhileItsIconLoadsIsNotTouched) {
  CrossGames local = Record(true, 0, {"Slow"});
  backends::headless::HeadlessHost host;
  // A panel of its own, on a screen that goes while the icon is still on its way.
  host.engine.screens().Register("Data", [&](engine::Screen& s) {
    s.CreateRoot("Data").AddComponent<CrossPromoDataManager>().crossGames =
        std::make_shared<CrossGames>(local);
  });
  host.engine.screens().Register("Panel", [](engine::Screen& s) {
    engine::Node& root = s.CreateRoot("Panel");
    auto& canvas = root.AddComponent<engine::UIGroup>();
    engine::Node& holder = root.CreateChild("Holder");
    auto& panel = root.AddComponent<CrossPromoManager>();
    panel.holder = &holder;
    panel.promoCanvas = &canvas;
    panel.placeHolderImage = {"icon_placeholder", 1, 1};
    // The factory the panel calls for each tile. It wires only the button and the icon and leaves
    // gameName unset.
    panel.crossGame = [](engine::Node& parent) -> engine::Node& {
      engine::Node& tile = parent.CreateChild("Tile");
      auto& game = tile.AddComponent<CrossGame>();
      game.actionButton = &tile.AddComponent<engine::Button>();
      game.gameIcon = &tile.CreateChild("Icon").AddComponent<engine::Image>();
      return tile;
    };
  });
  // Five seconds of loading keep the request open well past the unload below.
  host.services.images.SetImage("https://cdn.example/Slow.png", 64, 64, 5);
  // The data screen comes up a frame earlier, because a panel that finds no data manager builds no
  // tiles.
  host.engine.screens().LoadNow("Data");
  host.Frame();
  host.engine.screens().LoadNow("Panel");
  host.Frame();
  ASSERT_NE(CrossPromoManager::Instance, nullptr);
  ASSERT_EQ(CrossPromoManager::Instance->Tiles().size(), 1u);
  host.engine.screens().UnloadAsync("Panel");
  host.Frame();
  EXPECT_EQ(CrossPromoManager::Instance, nullptr);
  host.Seconds(6);  // the download completes with nobody left to take it
  // The single call is the tile's own request, made before the unload; nothing was asked again
  // afterwards.
  EXPECT_EQ(host.services.images.Calls().size(), 1u);
}

TEST(CrossPromo, ASecondPanelGoesAndTheRegisteredOneStays) {
  Game game(Record(true, 0, {"One"}));
  CrossPromoManager* registered = CrossPromoManager::Instance;
  // Started after the first game is up, so the warning found below belongs to the second panel.
  engine::LogCapture log;
  game.host.engine.screens().Register("Second", [](engine::Screen& s) {
    s.CreateRoot("SecondPanel").AddComponent<CrossPromoManager>();
  });
  engine::Screen& second = game.host.engine.screens().LoadNow("Second");
  game.host.Frames(2);
  EXPECT_EQ(CrossPromoManager::Instance, registered);
  // The whole root node is gone, not just the component on it.
  EXPECT_TRUE(second.roots().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "a panel is registered already"));
}

TEST(CrossPromo, APanelWithoutDataManagerBuildsNothingAndWarns) {
  backends::headless::HeadlessHost host;
  engine::LogCapture log;
  host.engine.screens().Register(
      "Panel", [](engine::Screen& s) { s.CreateRoot("Panel").AddComponent<CrossPromoManager>(); });
  host.engine.screens().LoadNow("Panel");
  host.Frame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no CrossPromoDataManager"));
  // The panel still registers itself as Instance, but switched off.
  EXPECT_FALSE(CrossPromoManager::Instance->isActive());
}

TEST(CrossPromo, MoreGamesShowsOnlyForAnActiveRecordAndRaisesThePanel) {
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active);
    Game game(Record(active, 0, {"One"}));
    SceneController::LoadScene(SceneType::LOBBY);
    game.host.Seconds(3);
    const app::LobbyParts lobby = game.app->context().parts.Of<app::LobbyParts>().get();
    ASSERT_NE(lobby.moreGames, nullptr);
    EXPECT_EQ(lobby.moreGames->node().activeInHierarchy(), active);
    // Click reports whether the button took the press, so it has to be false while the button is
    // hidden.
    EXPECT_EQ(lobby.moreGames->Click(), active);
    game.host.Seconds(0.5f);
    EXPECT_EQ(game.panel().promoCanvas->alpha, active ? 1 : 0);
  }
}

}  // namespace
