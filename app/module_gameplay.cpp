// The gameplay module: loads the level pack (refusing to start on a broken one), registers
// the gameplay and authoring screens, makes the gameplay screen the start screen, and gives
// the bot driver the camera, the HUD buttons and the state of board, stroke and HUD.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "bot_driver.h"
#include "editor_screen.h"
#include "gameplay/draw_cursor.h"
#include "gameplay/draw_line.h"
#include "gameplay/draw_manager.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay/level_pack.h"
#include "gameplay/ui_manager.h"
#include "gallery_screen.h"
#include "gameplay_screen.h"
#include "scenes/back_navigation.h"
#include "scenes/scene_controller.h"
#include "modules.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/event.h"
#include "engine/preferences.h"
#include "engine/ui.h"
#include "ui/toast_message.h"

namespace app {

namespace {

constexpr engine::Color kFaultColor{1, 0.45f, 0.4f, 1};

void ShowSaveFault(const std::string& text) { ToastMessage::Show(text, kFaultColor, 3.0f, 0.3f); }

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
  module.registerScreens = [notices](AppContext& ctx) {
    // A broken pack throws LevelPackError naming the file and the fault: the app refuses
    // to start rather than show a level that cannot be played.
    auto pack = std::make_shared<const LevelPack>(LoadLevelPack(ctx.options.levels()));
    auto& screens = ctx.engine().screens();
    const Gameplay gameplay = ctx.parts.Of<GameplayParts>();
    AppContext* c = &ctx;
    screens.Register(kGameplayScreen, [pack, gameplay, c](engine::Screen& s) {
      GameplayParts parts = BuildGameplayScreen(s, pack->levels);
      const int replay = std::exchange(c->replayIndex, -1);
      if (replay >= 0 && parts.game) {
        parts.game->replayIndex = replay;
        parts.game->onReplayEnd = [] { SceneController::LoadScene(SceneType::GALLERY); };
      }
      // Home and the back key lead back where the level was opened from.
      if (BackNavigation::Instance)
        BackNavigation::Instance->homeScene = replay >= 0 ? SceneType::GALLERY : SceneType::LOBBY;
      gameplay.Keep(s, std::move(parts));
    });
    const ScreenParts<GalleryParts> gallery = ctx.parts.Of<GalleryParts>();
    screens.Register(kGalleryScreen, [pack, gallery, c](engine::Screen& s) {
      const int level = c->engine().prefs().GetInt(GameManager::kGameLevelKey, 1);
      const int solved = std::clamp(level - 1, 0, static_cast<int>(pack->levels.size()));
      if (BackNavigation::Instance) BackNavigation::Instance->homeScene = SceneType::LOBBY;
      gallery.Keep(s, BuildGalleryScreen(
                          s, pack->levels, solved,
                          [c](int index) {
                            c->replayIndex = index;
                            SceneController::LoadScene(SceneType::GAMEPLAY);
                          },
                          [] { SceneController::LoadScene(SceneType::LOBBY); }));
    });

    // The authoring screen edits the pack's first level in place.
    std::size_t largest = 0;
    for (const LevelData& level : pack->levels) largest = std::max(largest, level.positions.size());
    EditorTarget target;
    target.level = std::make_shared<LevelData>(pack->levels.front());
    target.file = pack->files.front();
    target.markerCount = static_cast<int>(std::max<std::size_t>(32, largest));
    const ScreenParts<EditorParts> editor = ctx.parts.Of<EditorParts>();
    screens.Register(kEditorScreen, [target, editor](engine::Screen& s) {
      editor.Keep(s, BuildEditorScreen(s, target));
    });

    // A progress save that failed is told to the player by the toast.
    *notices = engine::Connection(
        GameManager::OnProgressNotSaved,
        engine::Event<const std::string&>::Listener::Bind<&ShowSaveFault>());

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
      return Json{{"tiles", tiles}};
    });
    bot.AddButton("gallery_back", [gallery] { return gallery.get().back; });
    for (int n = 1; n <= kMaxBotTiles; ++n)
      bot.AddButton("tile_" + std::to_string(n), [gallery, n]() -> engine::Button* {
        const auto& tiles = gallery.get().tiles;
        return n <= static_cast<int>(tiles.size()) ? tiles[n - 1].button : nullptr;
      });
  };
  return module;
}

}  // namespace app
