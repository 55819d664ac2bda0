/*
 * Turns the running game into one JSON text on request, for script in the page to read.
 * InstallWebProbe has to come first, since it stores the context that a snapshot is read from;
 * before it the text is just null. Buttons, markers, clocks and preferences are read afresh on
 * each request, while toasts pile up in a list between requests.
 */
#include "web_probe.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "ads/demo_ad.h"
#include "engine/event.h"
#include "engine/scene_layout.h"
#include "engine/screens.h"
#include "engine/ui.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "lobby_screen.h"
#include "ui/toast_message.h"

namespace app {

namespace {

AppContext* gContext = nullptr;
std::vector<std::string> gToasts;
// At file scope so that the connection object outlives InstallWebProbe, which only assigns it.
engine::Connection gToastHook;

// Takes the centre of the node's placed rectangle through the scene view, then flips y: on a
// display 800 high, a screen y of 200 is reported as 600.
nlohmann::json Where(engine::Engine& e, const engine::Node& node) {
  const engine::NodePlacement placement = engine::PlacementOf(node);
  const engine::Vec2 centre = placement.Rect(node, node.size()).centre();
  const engine::Vec2 s = engine::SceneView::Of(e).WorldToScreen(centre);
  return {{"x", s.x},
          {"y", static_cast<float>(e.display().height) - s.y},
          {"shown", node.activeInHierarchy()}};
}

// A null button gives a JSON null, so its key stays in the snapshot.
nlohmann::json ButtonState(engine::Engine& e, const engine::Button* button) {
  if (!button) return nullptr;
  nlohmann::json j = Where(e, button->node());
  j["interactable"] = button->interactable;
  return j;
}

}  // namespace

void InstallWebProbe(AppContext& context) {
  gContext = &context;
  gToastHook = engine::Connection(ToastMessage::OnShown,
                                  [](const std::string& text) { gToasts.push_back(text); });
}

std::string WebProbeState() {
  if (!gContext) return "null";
  engine::Engine& e = gContext->engine();
  nlohmann::json state;
  state["screens"] = nlohmann::json::array();
  for (const auto& screen : e.screens().loaded()) state["screens"].push_back(screen->name());
  state["time"] = e.time();
  state["realTime"] = e.realTime();
  state["paused"] = e.paused();
  const LobbyParts lobby = gContext->parts.Get<LobbyParts>();
  const GameplayParts game = gContext->parts.Get<GameplayParts>();
  state["buttons"] = {{"play", ButtonState(e, lobby.play)},
                      {"gallery", ButtonState(e, lobby.gallery)},
                      {"hint", ButtonState(e, game.hint)},
                      {"next", ButtonState(e, game.next)},
                      {"home", ButtonState(e, game.home)},
                      {"ad_close", ButtonState(e, DemoAd::CloseButton())},
                      {"more_games", ButtonState(e, lobby.moreGames)}};
  nlohmann::json markers = nlohmann::json::array();
  // Without a board the markers stay an empty array, not null.
  if (game.board)
    for (const engine::Image* marker : game.board->currentPoints) {
      nlohmann::json m = Where(e, marker->node());
      m["alpha"] = marker->alpha();
      markers.push_back(std::move(m));
    }
  state["markers"] = markers;
  // Reads the answer image's own active flag, so a hidden parent does not change the result.
  const bool answer =
      game.board && game.board->answerImage && game.board->answerImage->node().activeSelf();
  state["picture"] = game.board ? (answer ? "answer" : "question") : "";
  state["caption"] = game.hud && game.hud->levelText ? game.hud->levelText->text : "";
  state["gameLevel"] = e.prefs().GetInt(GameManager::kGameLevelKey, 1);
  state["unsaved"] = e.prefs().HasUnsavedChanges();
  state["adShown"] = DemoAd::shown();
  // The whole list since installation; reading it does not clear it.
  state["toasts"] = gToasts;
  return state.dump();
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE const char* onestroke_web_state() {
  // Static so that the returned pointer stays valid after the return; the next call overwrites the
  // text, so copy it first.
  static std::string text;
  text = app::WebProbeState();
  return text.c_str();
}
