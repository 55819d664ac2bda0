// The headless demo: plays the first two levels the way a player would (a stroke through
// each level's hidden points, through the pointer and the camera, then Next) and tells what
// the game reported on the hub and stored.
#include "demo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "game_app.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "hub/system_manager.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/ui.h"

namespace app {

namespace {

using CustomSystem::SystemManager;

// What the hub carried, as short texts.
struct HubNotes {
  std::vector<std::string> lines;
  void Progress(ProgressType type, int32_t level, int32_t) {
    lines.push_back(std::string(EnumName(type)) + " " + std::to_string(level));
  }
  void LevelEnd(int32_t level, const CompletionCallback&) {
    lines.push_back("level-end ad offered for " + std::to_string(level));
  }
  std::string Take() {
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : ", ") + l;
    lines.clear();
    return text;
  }
};

std::string LevelName(const engine::Sprite& question) {
  std::string stem = std::filesystem::path(question.name).stem().string();
  const std::string suffix = "_question";
  if (stem.size() > suffix.size() && stem.ends_with(suffix))
    stem.resize(stem.size() - suffix.size());
  return stem;
}

// Down on the first point, a drag through the others in steps of at most 0.2 units, up.
void StrokeThrough(backends::headless::HeadlessHost& host, const engine::Camera& camera,
                   const std::vector<engine::Vec2>& points) {
  auto screen = [&camera](engine::Vec2 w) {
    const engine::Vec3 s = camera.WorldToScreenPoint({w.x, w.y, 0});
    return engine::Vec2{s.x, s.y};
  };
  host.input.Down(screen(points.front()));
  host.Frame();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const engine::Vec2 a = points[i - 1], b = points[i];
    const int steps = std::max(1, static_cast<int>(std::ceil(engine::Distance(a, b) / 0.2f)));
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / steps;
      host.input.Move(screen({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
      host.Frame();
    }
  }
  host.input.Up();
  host.Frame();
}

}  // namespace

int RunDemo(backends::headless::HeadlessHost& host, GameApp& game, std::ostream& out) {
  // Only what went wrong comes from the log; the story is told from the hub and the board.
  const int sink = engine::Log::AddSink([&out](engine::LogLevel level, std::string_view text) {
    if (level != engine::LogLevel::Info)
      out << "  [" << engine::LogLevelName(level) << "] " << text << '\n';
  });
  HubNotes hub;
  engine::Connection onProgress(
      SystemManager::OnProgressEvent,
      SystemManager::ProgressEventListener::Bind<&HubNotes::Progress>(&hub));
  engine::Connection onLevelEnd(
      SystemManager::OnRequestInterstitialAds,
      SystemManager::RequestInterstitialAds::Bind<&HubNotes::LevelEnd>(&hub));

  out << "OneStroke (headless demo)\n";
  int status = 0;
  if (!game.RunUntilReady()) {
    out << "  the gameplay screen did not come up\n";
    status = 1;
  }
  for (int round = 0; status == 0 && round < 2; ++round) {
    const GameplayParts g = game.context().parts.Get<GameplayParts>();
    std::vector<engine::Vec2> points;
    for (engine::Image* marker : g.board->currentPoints)
      points.push_back(marker->node().WorldPosition().xy());
    out << "  " << g.hud->levelText->text << " (" << LevelName(g.board->questionImage->sprite)
        << "): " << points.size() << " hidden points; hub: " << hub.Take() << '\n';
    if (points.empty()) break;
    StrokeThrough(host, *g.camera, points);
    const bool solved = g.board->answerImage->node().activeSelf();
    out << "    one stroke through them: " << (solved ? "solved" : "not solved")
        << "; hub: " << hub.Take() << '\n';
    if (!solved) {
      status = 1;
      break;
    }
    // The complete menu comes, then Next pops in (later if an ad holds the game clock).
    engine::Node& nextNode = g.hud->nextButton->node();
    for (int f = 0; f < 60 * 30 && !(nextNode.activeInHierarchy() && nextNode.localScale() >= 1);
         ++f)
      host.Frame();
    const bool next = g.hud->nextButton->Click();
    out << "    confetti " << (g.hud->confetti->playCount() > 0 ? "played" : "did not play")
        << ", Next " << (next ? "pressed" : "was not there") << '\n';
    host.Frame();
    if (!next) status = 1;
  }
  if (status == 0) {
    const GameplayParts g = game.context().parts.Get<GameplayParts>();
    out << "  now showing " << g.hud->levelText->text << " ("
        << LevelName(g.board->questionImage->sprite) << "); hub: " << hub.Take() << '\n';
  }
  auto& prefs = host.prefs();
  out << "  stored: game_level = " << prefs.GetInt(GameManager::kGameLevelKey, 1)
      << ", current_level = " << prefs.GetInt(GameManager::kCurrentLevelKey, 0) << '\n';
  out << "  ran " << host.engine.frameCount() << " frames, game clock " << host.engine.time()
      << " s\n";

  engine::Log::RemoveSink(sink);
  return status;
}

}  // namespace app
