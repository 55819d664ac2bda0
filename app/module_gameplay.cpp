// The gameplay module: reads the level pack's catalogue (refusing to start on a broken one),
// registers the gameplay, gallery and authoring screens, makes the gameplay screen the start
// screen, and gives the bot driver the camera, the HUD buttons and the state of board,
// stroke and HUD.
//
// What is read when: the catalogue and the stored level (the one the player plays first) at
// start; any other level when it is played (the next one in play order ahead, on a worker),
// the solved levels when the gallery opens, the first level when the editor opens. A level
// that turns out broken when played is not played: the toast names its file and the game
// goes back where the level was opened from, the progress as it was.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bot_driver.h"
#include "editor_screen.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/ui.h"
#include "gallery_screen.h"
#include "gameplay/draw_cursor.h"
#include "gameplay/draw_line.h"
#include "gameplay/draw_manager.h"
#include "gameplay/gallery_pictures.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay/level_pack.h"
#include "gameplay/level_store.h"
#include "gameplay/replay_route.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "modules.h"
#include "scenes/back_navigation.h"
#include "scenes/scene_controller.h"
#include "ui/toast_message.h"
#include "util/prefs_save.h"

namespace app {

namespace {

constexpr engine::Color kFaultColor{1, 0.45f, 0.4f, 1};

void ShowFault(const std::string& text) { ToastMessage::Show(text, kFaultColor, 3.0f, 0.3f); }

// A level that could not be read: told, and back home (the lobby, or the gallery for a replay).
void LeaveBrokenLevel(const std::string& text) {
  ShowFault(text);
  BackNavigation::GoBack();
}

using Gameplay = ScreenParts<GameplayParts>;
constexpr int kMaxBotTiles = 200;  // gallery tiles the bot can tap by level number

Json LevelState(engine::Engine& e, const GameplayParts& g) {
  if (!g.game) return nullptr;
  const bool answer = g.board && g.board->answerImage && g.board->answerImage->node().activeSelf();
  return Json{{"gameLevel", e.prefs().GetInt(GameManager::kGameLevelKey, 1)},
              {"catalogueIndex", e.prefs().GetInt(GameManager::kCurrentLevelKey, 0)},
              {"catalogueSize", g.levels ? g.levels->levelDatas.size() : 0},
              {"picture", answer ? "answer" : "question"}};
}

Json MarkerState(const GameplayParts& g) {
  if (!g.board) return nullptr;
  Json markers = Json::array();
  for (engine::Image* marker : g.board->currentPoints) {
    const engine::Node& node = marker->node();
    const engine::Vec3 p = node.WorldPosition();
    const auto* collider = node.GetComponent<engine::CircleCollider>();
    markers.push_back({{"x", p.x},
                       {"y", p.y},
                       {"radius", collider ? collider->radius() * node.WorldScale() : 0.0f},
                       {"shown", node.activeInHierarchy()},
                       {"alpha", marker->alpha()}});
  }
  return markers;
}

Json StrokeState(const GameplayParts& g) {
  if (!g.draw) return nullptr;
  const engine::Node* line = g.draw->lineObject();
  const engine::Vec3 c = g.cursor ? g.cursor->node().WorldPosition() : engine::Vec3{};
  return Json{{"active", g.draw->isActive},
              {"lineShown", line && line->activeInHierarchy()},
              {"points", g.draw->currentLine ? g.draw->currentLine->drawPoints.size() : 0},
              {"cursorShown", g.cursor && g.cursor->node().activeInHierarchy()},
              {"cursor", {c.x, c.y}}};
}

Json HudState(const GameplayParts& g) {
  if (!g.hud) return nullptr;
  const UIManager& hud = *g.hud;
  auto shown = [](const engine::Component* c) { return c && c->node().activeInHierarchy(); };
  return Json{{"caption", hud.levelText ? hud.levelText->text : ""},
              {"hintShown", shown(hud.hintButton)},
              {"hintInteractable", hud.hintButton && hud.hintButton->interactable},
              {"nextShown", shown(hud.nextButton)},
              {"nextScale", hud.nextButton ? hud.nextButton->node().localScale() : 0.0f},
              {"doneShown", hud.doneIcon && hud.doneIcon->activeInHierarchy()},
              {"confettiPlaying", shown(hud.confetti) && hud.confetti->isPlaying()}};
}

Json ViewState(const GameplayParts& g) {
  if (!g.camera) return nullptr;
  const engine::ViewRect v = g.camera->View();
  return Json{{"left", v.left}, {"right", v.right}, {"bottom", v.bottom}, {"top", v.top}};
}

}  // namespace

AppModule GameplayModule() {
  AppModule module;
  module.name = "gameplay";
  // Lives as long as the module: the game's notices reach the toast while this game runs.
  auto notices = std::make_shared<engine::Connection>();
  auto levelFaults = std::make_shared<engine::Connection>();
  module.registerScreens = [notices, levelFaults](AppContext& ctx) {
    // A broken catalogue, or a broken stored level, throws LevelPackError naming the file and
    // the fault: the app refuses to start.
    const LevelStore levels(ctx.levelCatalogue.valid() ? ctx.levelCatalogue.get()
                                                       : LoadLevelCatalogue(ctx.options.levels()));
    ReadStartLevel(levels, ctx.engine().prefs());
    auto& screens = ctx.engine().screens();
    const Gameplay gameplay = ctx.parts.Of<GameplayParts>();
    auto route = std::make_shared<ReplayRoute>();
    screens.Register(kGameplayScreen, [levels, gameplay, route](engine::Screen& s) {
      GameplayParts parts = BuildGameplayScreen(s, levels);
      route->EnterGameplay(parts.game);
      gameplay.Keep(s, std::move(parts));
    });
    const ScreenParts<GalleryParts> gallery = ctx.parts.Of<GalleryParts>();
    engine::Engine* e = &ctx.engine();
    screens.Register(kGalleryScreen, [levels, gallery, route, e](engine::Screen& s) {
      const GalleryPictures pictures =
          ReadGalleryPictures(levels, e->prefs().GetInt(GameManager::kGameLevelKey, 1));
      ReplayRoute::EnterGallery();
      gallery.Keep(s, BuildGalleryScreen(
                          s, pictures.levelCount, pictures.solved,
                          [route](int index) { route->Replay(index); },
                          [] { SceneController::LoadScene(SceneType::LOBBY); }));
      if (!pictures.fault.empty()) ShowFault(pictures.fault);
    });

    // The authoring screen edits the pack's first level in place, read when the screen is
    // first built and kept for the next time.
    auto target = std::make_shared<std::optional<EditorTarget>>();
    const ScreenParts<EditorParts> editor = ctx.parts.Of<EditorParts>();
    screens.Register(kEditorScreen, [levels, target, editor](engine::Screen& s) {
      if (!*target) {
        EditorTarget first;
        first.level = std::make_shared<LevelData>(levels.Get(0));
        first.file = levels.FileOf(0);
        first.markerCount = LevelEditorManager::MarkersFor(*first.level);
        *target = std::move(first);
      }
      editor.Keep(s, BuildEditorScreen(s, **target));
    });

    // A refused preferences write (progress, a setting, ...) is told to the player by the
    // toast; a level file that could not be read, too, and the game leaves the level.
    *notices = engine::Connection(PrefsSave::OnNotSaved,
                                  engine::Event<const std::string&>::Listener::Bind<&ShowFault>());
    *levelFaults =
        engine::Connection(GameManager::OnLevelNotLoaded,
                           engine::Event<const std::string&>::Listener::Bind<&LeaveBrokenLevel>());

    ctx.startScreen = kGameplayScreen;
    ctx.ready = [gameplay] {
      const GameManager* game = gameplay.get().game;
      return game && game->levelLoaded();
    };
  };
  module.installBot = [](AppContext& ctx, BotDriver& bot) {
    engine::Engine& e = ctx.engine();
    const Gameplay g = ctx.parts.Of<GameplayParts>();
    bot.SetCamera([g] { return g.get().camera; });
    bot.AddButton("hint", [g] { return g.get().hint; });
    bot.AddButton("next", [g] { return g.get().next; });
    bot.AddButton("home", [g] { return g.get().home; });
    bot.AddState("level", [&e, g] { return LevelState(e, g.get()); });
    bot.AddState("markers", [g] { return MarkerState(g.get()); });
    bot.AddState("stroke", [g] { return StrokeState(g.get()); });
    bot.AddState("hud", [g] { return HudState(g.get()); });
    bot.AddState("view", [g] { return ViewState(g.get()); });
    const ScreenParts<GalleryParts> gallery = ctx.parts.Of<GalleryParts>();
    bot.AddState("gallery", [gallery]() -> Json {
      const GalleryParts& parts = gallery.get();
      if (!parts.camera) return nullptr;
      Json tiles = Json::array();
      for (const GalleryTile& t : parts.tiles)
        tiles.push_back({{"level", t.level}, {"solved", t.solved}});
      return Json{{"tiles", tiles},
                  {"page", parts.page ? *parts.page + 1 : 1},
                  {"pages", parts.pages}};
    });
    bot.AddButton("gallery_back", [gallery] { return gallery.get().back; });
    bot.AddButton("gallery_previous", [gallery] { return gallery.get().previousPage; });
    bot.AddButton("gallery_next", [gallery] { return gallery.get().nextPage; });
    for (int n = 1; n <= kMaxBotTiles; ++n)
      bot.AddButton("tile_" + std::to_string(n), [gallery, n]() -> engine::Button* {
        const auto& tiles = gallery.get().tiles;
        return n <= static_cast<int>(tiles.size()) ? tiles[n - 1].button : nullptr;
      });
  };
  return module;
}

}  // namespace app
