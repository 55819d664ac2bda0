// GameManager: the rule of the game. It loads the level that the saved progress points to,
// counts the markers one stroke touches, decides when a level is solved, moves the progress
// on and reports through the event hub: level progress, button events, ad requests.
//
// A level is solved when one stroke touches more than half of its markers (integer half:
// 10 markers need 6, 3 need 2). A stroke that falls short changes nothing.
//
// Progress lives only in the preferences store: GameLevel ("game_level", default 1) is the
// number shown to the player and never wraps; CurrentLevel ("current_level", default 0) is
// the catalogue index and wraps to 0 after the last level. A stored index outside the
// catalogue (it became shorter) plays index 0 and stores it; the level number stays.
//
// The drawing input and the HUD are referenced, not owned; they must be created before this
// component so that a screen unload destroys it first and it can unsubscribe from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "hub/types.h"
#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Node;
}
class DrawManager;
class GameplayManager;
class UIManager;

class GameManager : public engine::Component {
 private:
  engine::Event<int32_t, int32_t> strokeMissed_;

 public:
  static constexpr std::string_view kGameLevelKey = "game_level";
  static constexpr std::string_view kCurrentLevelKey = "current_level";
  static constexpr float kCompleteMenuDelay = 0.3f;  // real time

  // Scene data.
  DrawManager* drawManager = nullptr;
  GameplayManager* gameplayManager = nullptr;
  ::UIManager* UIManager = nullptr;

  int32_t pointCount = 0;         // markers touched in the current stroke
  int32_t interstitialAdGap = 4;  // a setting no operation reads
  bool isDebug = false;           // authoring override: play debugLevel (in the editor only)
  int32_t debugLevel = 0;

  // "game_level": the 1-based level number shown and reported.
  int32_t GameLevel() const;
  void SetGameLevel(int32_t value);

  // Puts the level at CurrentLevel on the board and resets the HUD.
  void LoadLevel();
  // Starts a stroke's count from 0 and shows every marker of the level again.
  void ResetData();

  void InterstitialAdShow(int32_t gameLevel, CompletionCallback endCallback,
                          AdsPlacement placement);
  void RewardedAdShow(CompletionCallback action, AdsPlacement placement);
  void LogEvent(std::string_view key, std::string_view value);

  // A stroke ended without solving: how many markers it touched, of how many. Raised before
  // the markers come back (the feedback on the board listens).
  const engine::Sink<int32_t, int32_t> OnStrokeMissed{strokeMissed_};

  // True once a level has been put on the board (the app's ready condition).
  bool levelLoaded() const { return levelLoaded_; }

  void Start() override;
  void OnDestroy() override;

 private:
  int32_t CurrentLevel() const;
  void SetCurrentLevel(int32_t value);

  void OnCursorEnter(engine::Node& target);
  void OnDrawStart();
  void OnDrawEnd();
  void OnNextEvent();
  void OnHintEvent(const CompletionCallback& endCallback);
  void LevelComplete();

  std::shared_ptr<GameManager*> self_;  // weak handle for late ad callbacks
  // On the drawing input's and the HUD's events, from start until destroyed.
  engine::Connection onCursorEnter_, onDrawStart_, onDrawEnd_, onHint_, onNext_;
  bool levelLoaded_ = false;
};
