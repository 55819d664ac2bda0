#include "gameplay/game_manager.h"

#include <string>

#include "gameplay/draw_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay/ui_manager.h"
#include "hub/system_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/tween.h"

using CustomSystem::SystemManager;
using NodeListener = engine::Delegate<void(engine::Node&)>;
using Signal = engine::Delegate<void()>;
using HintListener = engine::Delegate<void(const CompletionCallback&)>;

int32_t GameManager::GameLevel() const { return engine().prefs().GetInt(kGameLevelKey, 1); }
void GameManager::SetGameLevel(int32_t value) { engine().prefs().SetInt(kGameLevelKey, value); }
int32_t GameManager::CurrentLevel() const { return engine().prefs().GetInt(kCurrentLevelKey, 0); }
void GameManager::SetCurrentLevel(int32_t value) {
  engine().prefs().SetInt(kCurrentLevelKey, value);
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
      SetCurrentLevel(debugLevel - 1);
      SetGameLevel(debugLevel);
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

void GameManager::LoadLevel() {
  pointCount = 0;
  if (drawManager) drawManager->SetActive(true);
  SystemManager::Progress(ProgressType::Start, GameLevel(), 0);
  LevelManager* levels = LevelManager::Instance;
  if (!levels) {
    engine::Log::Error("no level catalogue on the screen: nothing to load");
    return;
  }
  int32_t index = CurrentLevel();
  const auto count = static_cast<int64_t>(levels->levelDatas.size());
  if ((index < 0 || index >= count) && count > 0) {
    // The catalogue became shorter than the saved progress: start it again from the first.
    engine::Log::Warning("saved level index " + std::to_string(index) + " is outside the " +
                         std::to_string(count) + " levels: playing the first");
    index = 0;
    SetCurrentLevel(index);
  }
  const LevelData& level = levels->GetLevelData(index);
  if (gameplayManager)
    gameplayManager->Setup(level.positions, level.questionSprite, level.answerSprite);
  if (UIManager) UIManager->Setup(GameLevel());
  levelLoaded_ = true;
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
  SystemManager::Progress(ProgressType::Complete, GameLevel(), 0);
  SetGameLevel(GameLevel() + 1);
  int32_t next = CurrentLevel() + 1;
  const LevelManager* levels = LevelManager::Instance;
  if (!levels || next >= static_cast<int64_t>(levels->levelDatas.size()) || next < 0) next = 0;
  SetCurrentLevel(next);
  SystemManager::LevelEndAdsShow(GameLevel());
}

void GameManager::OnNextEvent() { LoadLevel(); }

void GameManager::OnHintEvent(const CompletionCallback& endCallback) {
  SystemManager::LogEvent("button", "show_hint");
  std::weak_ptr<GameManager*> weak = self_;
  RewardedAdShow(
      [weak, endCallback](bool isDone) {
        if (endCallback) endCallback(isDone);
        const auto self = weak.lock();
        if (!self || !*self || !isDone) return;  // refused, or the screen is gone
        GameManager& game = **self;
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
