// The real gameplay screen on a headless host, with levels made in code, and the helpers
// that play it the way a player does: strokes through the pointer in world coordinates,
// taps on the HUD buttons, and a recorder of what the hub carried.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/draw_cursor.h"
#include "gameplay/draw_line.h"
#include "gameplay/draw_manager.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "hub/system_manager.h"
#include "engine/camera.h"
#include "backends/headless/headless_host.h"
#include "engine/ui.h"

namespace gameplay_test {

using engine::Vec2;

// A level of `count` markers in a row, one unit apart, centred on the board; its pictures
// are named after `name`.
inline LevelData RowLevel(const std::string& name, int count) {
  LevelData level;
  level.questionSprite = {name + "_question", 8, 8};
  level.answerSprite = {name + "_answer", 8, 8};
  for (int i = 0; i < count; ++i)
    level.positions.push_back(
        {-3.5f + static_cast<float>(i % 8), 3.0f - static_cast<float>(i / 8)});
  return level;
}

// Records the hub's events as short texts, in order.
struct HubLog {
  std::vector<std::string> lines;
  void Progress(ProgressType type, int32_t level, int32_t) {
    lines.push_back(std::string(EnumName(type)) + " " + std::to_string(level));
  }
  void Log(const std::string& name, const ParamMap& args) {
    const ParamValue* v = args.Find("custom_event_data");
    lines.push_back("log " + name + (v ? " " + v->AsText() : ""));
  }
  void LevelEnd(int32_t level, const CompletionCallback&) {
    lines.push_back("LevelEndAds " + std::to_string(level));
  }
  using SM = CustomSystem::SystemManager;
  engine::Connection onProgress{SM::OnProgressEvent,
                                SM::ProgressEventListener::Bind<&HubLog::Progress>(this)};
  engine::Connection onLog{SM::OnLogEvent, SM::LogEventListener::Bind<&HubLog::Log>(this)};
  engine::Connection onLevelEnd{SM::OnRequestInterstitialAds,
                                SM::RequestInterstitialAds::Bind<&HubLog::LevelEnd>(this)};
  HubLog() = default;
  HubLog(const HubLog&) = delete;  // the listeners are bound to this object
  HubLog& operator=(const HubLog&) = delete;
};

// An ad system that keeps every rewarded request's callback for the test to answer.
struct FakeAds {
  std::vector<CompletionCallback> pending;
  std::vector<AdsType> asked;
  void OnAd(AdsType type, const CompletionCallback& cb) {
    asked.push_back(type);
    pending.push_back(cb);
  }
  using SM = CustomSystem::SystemManager;
  engine::Connection onAd{SM::OnRequestingAd, SM::RequestingAdListener::Bind<&FakeAds::OnAd>(this)};
  void Answer(bool shown) {
    ASSERT_FALSE(pending.empty());
    auto cb = pending.front();
    pending.erase(pending.begin());
    cb(shown);
  }
  FakeAds() = default;
  FakeAds(const FakeAds&) = delete;  // the listener is bound to this object
  FakeAds& operator=(const FakeAds&) = delete;
};

struct GameplayScreenFixture : ::testing::Test {
  // Without a store the host keeps the preferences in memory.
  explicit GameplayScreenFixture(std::unique_ptr<engine::Preferences> prefs = nullptr)
      : host(std::move(prefs)) {}

  // Builds the screen over `levels` and runs the first frame (the level loads in it).
  void Open(std::vector<LevelData> levels) {
    host.engine.screens().Register(app::kGameplayScreen, [this, levels](engine::Screen& s) {
      g = app::BuildGameplayScreen(s, levels);
    });
    host.engine.screens().LoadNow(app::kGameplayScreen);
    host.Frame();
    ASSERT_NE(g.game, nullptr);
    ASSERT_TRUE(g.game->levelLoaded());
  }

  Vec2 ToScreen(Vec2 world) const {
    const engine::Vec3 s = g.camera->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  Vec2 Marker(std::size_t i) const {
    return g.board->currentPoints.at(i)->node().WorldPosition().xy();
  }

  // One stroke: down at the first point, one frame per further point, then up.
  void Stroke(const std::vector<Vec2>& path) {
    host.input.Down(ToScreen(path.at(0)));
    host.Frame();
    for (std::size_t i = 1; i < path.size(); ++i) {
      host.input.Move(ToScreen(path[i]));
      host.Frame();
    }
    host.input.Up();
    host.Frame();
  }
  // A stroke through markers [first, first + count) of the level, in order.
  void StrokeThrough(std::size_t first, std::size_t count) {
    std::vector<Vec2> path;
    for (std::size_t i = first; i < first + count; ++i) path.push_back(Marker(i));
    Stroke(path);
  }
  // Markers shown on the board (taking part in contacts).
  int ShownMarkers() const {
    int n = 0;
    for (auto* m : g.board->currentPoints) n += m->node().activeSelf();
    return n;
  }
  bool Answered() const { return g.board->answerImage->node().activeSelf(); }
  bool Shown(const engine::Component* c) const { return c->node().activeInHierarchy(); }
  int Pref(std::string_view key, int fallback) { return host.prefs().GetInt(key, fallback); }

  backends::headless::HeadlessHost host;
  app::GameplayParts g;
};

}  // namespace gameplay_test
