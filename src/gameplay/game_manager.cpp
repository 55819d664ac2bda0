#include "gameplay/game_manager.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gameplay/draw_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay/level_pack.h"
#include "gameplay/ui_manager.h"
#include "hub/system_manager.h"
#include "util/prefs_save.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/tween.h"

using CustomSystem::SystemManager;
using NodeListener = engine::Delegate<void(engine::Node&)>;
using Signal = engine::Delegate<void()>;
using HintListener = engine::Delegate<void(const CompletionCallback&)>;

namespace {

// The longest file name the player's notice shows whole: the toast stays within the window.
constexpr std::size_t kMaxNoticeName = 40;

// The catalogue index that belongs to a level number: the first pass plays index 0 as
// level 1, and the index wraps after the last level while the number goes on.
int64_t IndexOf(int64_t gameLevel, int64_t count) {
  const int64_t index = (gameLevel - 1) % count;
  return index < 0 ? index + count : index;
}

}  // namespace

constinit engine::Event<const std::string&> GameManager::levelNotLoaded_;

int32_t GameManager::GameLevel() const {
  // A number below 1 (written by hand or by an older build) reads as the default.
  const int32_t stored = engine().prefs().GetInt(kGameLevelKey, 1);
  return stored < 1 ? 1 : stored;
}
void GameManager::SetGameLevel(int32_t value) { SaveProgress({{kGameLevelKey, value}}); }
int32_t GameManager::CurrentLevel() const { return engine().prefs().GetInt(kCurrentLevelKey, 0); }
void GameManager::SetCurrentLevel(int32_t value) {
  SaveProgress({{kCurrentLevelKey, value}});
}

void GameManager::Start() {
  self_ = std::make_shared<GameManager*>(this);
  if (drawManager) {
    onCursorEnter_ = engine::Connection(drawManager->OnCursorEnterEvent,
                                        NodeListener::Bind<&GameManager::OnCursorEnter>(this));
    onDrawStart_ = engine::Connection(drawManager->OnDrawStartEvent,
                                      Signal::Bind<&GameManager::OnDrawStart>(this));
    onDrawEnd_ = engine::Connection(drawManager->OnDrawEndEvent,
                                    Signal::Bind<&GameManager::OnDrawEnd>(this));
    onDrawCancel_ = engine::Connection(drawManager->OnDrawCancelEvent,
                                       Signal::Bind<&GameManager::ResetData>(this));
  }
  if (UIManager) {
    onHint_ = engine::Connection(UIManager->OnHintEvent,
                                 HintListener::Bind<&GameManager::OnHintEvent>(this));
    onNext_ =
        engine::Connection(UIManager->OnNextEvent, Signal::Bind<&GameManager::OnNextEvent>(this));
  }
  const engine::Device* device = engine().services().device;
  if (isDebug && device && device->IsEditor()) {
    if (debugLevel >= 1) {
      SaveProgress({{kCurrentLevelKey, debugLevel - 1}, {kGameLevelKey, debugLevel}});
    } else {
      engine::Log::Warning("debug level " + std::to_string(debugLevel) +
                           " ignored: levels count from 1");
    }
  }
  LoadLevel();
}

void GameManager::OnDestroy() {
  onCursorEnter_.Reset();
  onDrawStart_.Reset();
  onDrawEnd_.Reset();
  onHint_.Reset();
  onNext_.Reset();
  if (self_) *self_ = nullptr;
  self_.reset();
}

bool GameManager::SaveProgress(std::initializer_list<engine::Preferences::IntEntry> entries) {
  // A refused write keeps the progress in the store's memory: the player goes on and is told.
  return PrefsSave::Write(engine().prefs(), entries);
}

void GameManager::RepairProgress(bool checkHalfSaved) {
  engine::Preferences& prefs = engine().prefs();
  const int32_t storedGame = prefs.GetInt(kGameLevelKey, 1);
  const bool gameInvalid = storedGame < 1;
  if (gameInvalid) {
    engine::Log::Warning("saved level number " + std::to_string(storedGame) +
                         " is below 1: counting from level 1");
  }
  const int32_t game = gameInvalid ? 1 : storedGame;
  const LevelManager* levels = LevelManager::Instance;
  const int64_t count = levels ? static_cast<int64_t>(levels->levelDatas.size()) : 0;
  const int32_t storedIndex = CurrentLevel();
  int32_t index = storedIndex;
  if (count > 0 && (index < 0 || index >= count)) {
    // The catalogue became shorter than the saved progress: start it again from the first.
    engine::Log::Warning("saved level index " + std::to_string(index) + " is outside the " +
                         std::to_string(count) + " levels: playing the first");
    index = 0;
  } else if (checkHalfSaved && count > 0 && !gameInvalid && game >= 2 && game < INT32_MAX &&
             IndexOf(game, count) != index &&
             (prefs.HasKey(kCurrentLevelKey) ? IndexOf(game - 1, count) == index : game == 2)) {
    // Builds that saved the two keys one after the other could be stopped between them:
    // the level number already counts the solve, the index does not. The solve happened
    // (it was reported), so the index catches up; progress never goes back.
    index = static_cast<int32_t>(IndexOf(game, count));
    engine::Log::Warning("saved level " + std::to_string(game) + " with catalogue index " +
                         std::to_string(storedIndex) +
                         " is a half-saved level end: playing index " + std::to_string(index));
  }
  if (gameInvalid && index != storedIndex) {
    SaveProgress({{kGameLevelKey, game}, {kCurrentLevelKey, index}});
  } else if (gameInvalid) {
    SaveProgress({{kGameLevelKey, game}});
  } else if (index != storedIndex) {
    SaveProgress({{kCurrentLevelKey, index}});
  }
}

void GameManager::LoadLevel() {
  ++levelSerial_;
  solved_ = false;
  pointCount = 0;
  if (replayIndex >= 0) {
    LoadReplay();
    return;
  }
  // A half-saved level end can only come from the disk, so it is looked for in the first
  // level the screen loads; later loads follow this component's own batched writes.
  RepairProgress(!firstLoadDone_);
  firstLoadDone_ = true;
  LevelManager* levels = LevelManager::Instance;
  // The level is read first: one that cannot be played is neither started nor reported.
  const LevelData* level = levels ? ReadLevel(*levels, CurrentLevel(), GameLevel()) : nullptr;
  if (levels && !level) return;
  if (drawManager) drawManager->SetActive(true);
  SystemManager::Progress(ProgressType::Start, GameLevel(), 0);
  if (!levels) {
    engine::Log::Error("no level catalogue on the screen: nothing to load");
    return;
  }
  if (gameplayManager)
    gameplayManager->Setup(level->positions, level->questionSprite, level->answerSprite);
  if (UIManager) UIManager->Setup(GameLevel());
  levelLoaded_ = true;
  // The level after this one in play order, read on the worker while this one is played.
  const std::size_t next = static_cast<std::size_t>(CurrentLevel()) + 1;
  levels->levelDatas.Prefetch(next < levels->levelDatas.size() ? next : 0);
}

void GameManager::LoadReplay() {
  LevelManager* levels = LevelManager::Instance;
  if (!levels || replayIndex >= static_cast<int64_t>(levels->levelDatas.size())) {
    engine::Log::Error("replay of catalogue entry " + std::to_string(replayIndex) +
                       ": no such level");
    return;
  }
  const LevelData* level = ReadLevel(*levels, replayIndex, replayIndex + 1);
  if (!level) return;
  if (drawManager) drawManager->SetActive(true);
  if (gameplayManager)
    gameplayManager->Setup(level->positions, level->questionSprite, level->answerSprite);
  if (UIManager) UIManager->Setup(replayIndex + 1);  // its number on the first pass
  levelLoaded_ = true;
}

std::string GameManager::LevelNotLoadedNotice(int32_t number, const std::filesystem::path& file) {
  std::string name = file.filename().string();
  if (name.size() > kMaxNoticeName) {
    std::size_t cut = kMaxNoticeName - 3;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
    name = name.substr(0, cut) + "...";
  }
  return ::UIManager::Caption(number) + " could not be loaded: " + name;
}

const LevelData* GameManager::ReadLevel(const LevelManager& levels, int32_t index, int32_t number) {
  try {
    return &levels.GetLevelData(index);
  } catch (const LevelPackError& error) {
    // No stroke on a board that shows no level (or still the last one, solved).
    if (drawManager) drawManager->SetActive(false);
    engine::Log::Error("level " + std::to_string(number) + " not loaded: " + error.what());
    levelNotLoaded_.Raise(LevelNotLoadedNotice(number, error.file()));
    return nullptr;
  }
}

void GameManager::ResetData() {
  pointCount = 0;
  if (gameplayManager) gameplayManager->ActiveCurrentPoints();
}

void GameManager::OnDrawStart() { ResetData(); }

void GameManager::OnCursorEnter(engine::Node& target) {
  target.SetActive(false);  // out of contacts: a marker counts once per stroke
  ++pointCount;
}

void GameManager::OnDrawEnd() {
  const auto total =
      gameplayManager ? static_cast<int32_t>(gameplayManager->currentPoints.size()) : 0;
  if (pointCount > 0 && pointCount > total / 2) {
    LevelComplete();
  } else {
    const int32_t touched = pointCount;
    ResetData();
    strokeMissed_.Raise(touched, total);
  }
}

void GameManager::LevelComplete() {
  pointCount = 0;
  solved_ = true;
  if (UIManager) UIManager->LockHint();
  if (gameplayManager) {
    gameplayManager->DeactivateAllPoints();
    gameplayManager->ShowAnswerImage(true);
  }
  if (drawManager) drawManager->SetActive(false);
  if (UIManager) {
    ::UIManager* ui = UIManager;
    // Keyed on the HUD, so the call dies with it; real time, so an open ad does not hold it.
    engine().tweens().DelayedCall(
        ui, kCompleteMenuDelay, [ui] { ui->ShowCompleteMenu(); }, true);
  }
  if (replayIndex >= 0) return;  // a replay is not a new level: nothing reported or stored
  SystemManager::Progress(ProgressType::Complete, GameLevel(), 0);
  // The number stops at the largest value the store holds rather than wrapping negative.
  const int32_t game = GameLevel();
  const int32_t nextGame = game == INT32_MAX ? game : game + 1;
  int64_t next = static_cast<int64_t>(CurrentLevel()) + 1;
  const LevelManager* levels = LevelManager::Instance;
  if (!levels || next >= static_cast<int64_t>(levels->levelDatas.size()) || next < 0) next = 0;
  // Both keys in one write: a kill or a failure never stores one without the other.
  SaveProgress({{kGameLevelKey, nextGame}, {kCurrentLevelKey, static_cast<int32_t>(next)}});
  SystemManager::LevelEndAdsShow(GameLevel());
}

void GameManager::OnNextEvent() {
  if (replayIndex >= 0) {
    if (onReplayEnd) onReplayEnd();
    return;
  }
  LoadLevel();
}

void GameManager::OnHintEvent(const CompletionCallback& endCallback) {
  SystemManager::LogEvent("button", "show_hint");
  std::weak_ptr<GameManager*> weak = self_;
  const std::uint64_t serial = levelSerial_;
  RewardedAdShow(
      [weak, endCallback, serial](bool isDone) {
        if (endCallback) endCallback(isDone);
        const auto self = weak.lock();
        if (!self || !*self || !isDone) return;  // refused, or the screen is gone
        GameManager& game = **self;
        if (game.levelSerial_ != serial || game.solved_) {
          engine::Log::Info("hint: the answer came after its level was solved or left; ignored");
          return;
        }
        if (game.gameplayManager) game.gameplayManager->ShowHint();
        SystemManager::LogEvent("hint_success:", std::to_string(game.GameLevel()));
      },
      AdsPlacement::ShoHint);
}

void GameManager::InterstitialAdShow(int32_t /*gameLevel*/, CompletionCallback endCallback,
                                     AdsPlacement placement) {
  SystemManager::ShowAds(
      AdsType::INTERSTITIAL,
      [endCallback = std::move(endCallback)](bool b) {
        if (endCallback) endCallback(b);
      },
      placement);
}

void GameManager::RewardedAdShow(CompletionCallback action, AdsPlacement placement) {
  SystemManager::ShowAds(
      AdsType::REWARDED,
      [action = std::move(action)](bool b) {
        if (action) action(b);
      },
      placement);
}

void GameManager::LogEvent(std::string_view key, std::string_view value) {
  SystemManager::LogEvent(key, std::optional<std::string_view>(value));
}
