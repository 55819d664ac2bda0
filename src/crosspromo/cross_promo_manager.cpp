/*
 * Builds the panel's tiles in Start, then turns the hub's true or false into a fade of
 * promoCanvas. Awake settles which panel is registered before Start subscribes and builds, so a
 * duplicate does neither. Building takes the record from CrossPromoDataManager::Instance, so that
 * component must have started first. The same record later gates the fades: with none, or an
 * inactive one, Show and Hide do nothing.
 */
#include "crosspromo/cross_promo_manager.h"

#include "crosspromo/cross_game.h"
#include "crosspromo/cross_promo_data_manager.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "hub/system_manager.h"

namespace CrossPromo {

void CrossPromoManager::Awake() {
  if (Instance != nullptr && Instance != this) {
    duplicate_ = true;
    engine::Log::Warning("CrossPromoManager: a panel is registered already; \"" + node().name() +
                         "\" is destroyed");
    node().SetActive(false);
    // Not within its own creation: the node goes in the next frame's delayed calls.
    Invoke("destroy_duplicate", 0, [this] { node().Destroy(); });
    return;
  }
  Instance = this;
}

void CrossPromoManager::Start() {
  if (duplicate_) return;
  crossPromo_ = engine::Connection(
      CustomSystem::SystemManager::OnCrossPromo,
      CustomSystem::SystemManager::CrossPromoListener::Bind<&CrossPromoManager::OnCrossPromo>(
          this));
  InitCrossPromo();
}

void CrossPromoManager::OnDestroy() {
  crossPromo_.Reset();
  // A duplicate's teardown must leave the registered panel's pointer alone.
  if (Instance == this) Instance = nullptr;
}

void CrossPromoManager::InitCrossPromo() {
  if (CrossPromoDataManager::Instance == nullptr) {
    engine::Log::Warning("CrossPromoManager: no CrossPromoDataManager has started; no tiles");
    return;
  }
  // Shares the record instead of copying it; when the data manager swaps in another, this pointer
  // stays on the old one.
  crossGames = CrossPromoDataManager::Instance->crossGames;
  if (!isActive()) return;
  if (!crossGame || holder == nullptr) {
    engine::Log::Warning("CrossPromoManager: no tile template or holder; no tiles");
    return;
  }
  for (const CrossGameData& entry : crossGames->crossGameData) {
    engine::Node& tile = engine().Instantiate(crossGame, *holder);
    tile.SetLocalPosition({});
    tile.SetName(entry.gameName);
    auto* game = tile.GetComponent<CrossGame>();
    // Every entry uses the same template, so the first failure ends the loop instead of repeating
    // for each.
    if (game == nullptr) {
      engine::Log::Error("CrossPromoManager: the tile template makes no CrossGame");
      tile.Destroy();
      return;
    }
    game->InitializeGame(entry, placeHolderImage);
  }
}

std::vector<CrossGame*> CrossPromoManager::Tiles() const {
  std::vector<CrossGame*> tiles;
  if (holder == nullptr) return tiles;
  for (const auto& child : holder->children())
    if (auto* game = child->GetComponent<CrossGame>(); game) tiles.push_back(game);
  return tiles;
}

void CrossPromoManager::OnCrossPromo(bool status) {
  if (status)
    Show(kFadeSeconds);
  else
    Hide(kFadeSeconds);
}

void CrossPromoManager::Show(float duration) {
  if (!isActive()) return;
  FadeTo(1, duration, true);
}

void CrossPromoManager::Hide(float duration) {
  if (!isActive()) return;
  FadeTo(0, duration, false);
}

void CrossPromoManager::FadeTo(float alpha, float duration, bool blocksWhenDone) {
  if (promoCanvas == nullptr) return;
  engine().tweens().Kill(promoCanvas);  // the running fade stops where it is
  engine::TweenOptions options;
  engine::UIGroup* canvas = promoCanvas;
  // Input switches at the end of the fade: during the 0.3 s of a fade-in from hidden, taps are not
  // caught yet, and during a fade-out they still are.
  options.onComplete = [canvas, blocksWhenDone] { canvas->blocksRaycasts = blocksWhenDone; };
  engine::Fade(*promoCanvas, alpha, duration, std::move(options));
}

}  // namespace CrossPromo
