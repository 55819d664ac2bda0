// GameManager: the rule of the game. It loads the level that the saved progress points to,
// counts the markers one stroke touches, decides when a level is solved (one stroke touching
// more than half of its markers, integer half), moves the progress on and reports through the
// event hub: level progress, button events, ad requests. A level file that cannot be used is
// not played (OnLevelNotLoaded), and a hint's answer lands only on the level it was asked for.
// A refused progress write goes through PrefsSave (util/prefs_save.h). The progress keys,
// their checks and the repair of a half-saved level end: docs/engine.md, "Saved progress". The
// drawing input and the HUD it references must be created before it, so that a screen unload
// destroys it first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/preferences.h"
#include "hub/hub_types.h"

namespace engine {
class Node;
}
class DrawManager;
class GameplayManager;
class LevelManager;
struct LevelData;
class UIManager;

class GameManager : public engine::Component {
 private:
  engine::Event<int32_t, int32_t> strokeMissed_;

 public:
  static constexpr std::string_view kGameLevelKey = "game_level";
  static constexpr std::string_view kCurrentLevelKey = "current_level";
  static constexpr float kCompleteMenuDelay = 0.3f;  // real time

 private:
  static constinit engine::Event<const std::string&> levelNotLoaded_;

 public:
  // Raised on the main thread when the level to play could not be read from its file, with
  // the notice for the player ("Level 06 could not be loaded: kite.json"). The log line has
  // the file's path and the fault.
  static constexpr engine::Sink<const std::string&> OnLevelNotLoaded{levelNotLoaded_};
  // That notice for level `number` (as shown) read from `file`: its name only, cut short when
  // long, so that the toast stays within the window.
  static std::string LevelNotLoadedNotice(int32_t number, const std::filesystem::path& file);

  // Scene data.
  DrawManager* drawManager = nullptr;
  GameplayManager* gameplayManager = nullptr;
  ::UIManager* UIManager = nullptr;

  int32_t pointCount = 0;         // markers touched in the current stroke
  int32_t interstitialAdGap = 4;  // a setting no operation reads
  // A replay of a solved level (from the gallery): the catalogue index to play, or -1 for the
  // stored progress. A replay stores nothing and reports no progress; Next calls onReplayEnd.
  int32_t replayIndex = -1;
  std::function<void()> onReplayEnd;
  bool isDebug = false;  // authoring override: play debugLevel (in the editor only)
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
  void LoadReplay();
  // The level at catalogue `index`, or null when its file cannot be used (told, see above).
  const LevelData* ReadLevel(const LevelManager& levels, int32_t index, int32_t number);
  // Writes progress keys as one batch; on failure tells the player and returns false.
  bool SaveProgress(std::initializer_list<engine::Preferences::IntEntry> entries);
  // The checks of a stored pair when a level loads (see the note at the top).
  void RepairProgress(bool checkHalfSaved);

  std::shared_ptr<GameManager*> self_;  // weak handle for late ad callbacks
  // On the drawing input's and the HUD's events, from start until destroyed.
  engine::Connection onCursorEnter_, onDrawStart_, onDrawEnd_, onDrawCancel_, onHint_, onNext_;
  bool levelLoaded_ = false;
  // The level on the board: a hint answers only the load it was asked on, before the solve.
  std::uint64_t levelSerial_ = 0;
  bool solved_ = false;
  bool firstLoadDone_ = false;
};
