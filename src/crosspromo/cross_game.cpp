#include "crosspromo/cross_game.h"

#include <exception>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/url_policy.h"
#include "hub/system_manager.h"

namespace CrossPromo {

void CrossGame::InitializeGame(const CrossGameData& _crossGameData,
                               const engine::Sprite& placeHolderImage) {
  crossGameData = _crossGameData;
  if (gameName) gameName->text = crossGameData.gameName;
  if (gameIcon == nullptr) return;
  engine().tweens().Kill(gameIcon);
  gameIcon->sprite = placeHolderImage;
  gameIcon->SetAlpha(1);
  iconLoaded_ = false;
  if (loading_) StopRoutine(loading_);
  loading_ = 0;
  const std::string refusal = engine::ServiceAddressRefusal(crossGameData.gameIconUrl);
  if (!refusal.empty()) {
    engine::Log::Warning("CrossGame \"" + crossGameData.gameName + "\": icon \"" +
                         engine::PrintableUrl(crossGameData.gameIconUrl) +
                         "\" not fetched: " + refusal);
    gameIconSprite = gameIcon->sprite;
    return;
  }
  loading_ = StartRoutine(LoadIcon(crossGameData.gameIconUrl));
}

engine::Routine CrossGame::LoadIcon(std::string url) {
  engine::ImageLoader* images = engine().services().images;
  if (images == nullptr) {
    engine::Log::Warning("CrossGame: no image loader on this platform");
    gameIconSprite = gameIcon->sprite;
    co_return;
  }
  engine::ImageLoadOptions options;
  options.useCache = true;
  engine::Task<engine::ImageHandle> load = images->Load(url, options);
  // Waits without rethrowing, so a failed download keeps the placeholder and is logged once.
  engine::WaitUntil done([&load] { return load.IsCompleted(); });
  co_await done;
  loading_ = 0;
  if (load.IsFaulted()) {
    try {
      std::rethrow_exception(load.Error());
    } catch (const std::exception& e) {
      engine::Log::Warning("CrossGame \"" + crossGameData.gameName + "\": " + e.what());
    }
    gameIconSprite = gameIcon->sprite;
    co_return;
  }
  const engine::ImageHandle& handle = load.Result();
  // The icon keeps the placeholder's box; the picture is drawn into it.
  const engine::Sprite box = gameIcon->sprite;
  gameIcon->sprite = {handle.pictureId, box.width, box.height};
  gameIcon->SetAlpha(0);
  engine::Fade(*gameIcon, 1, kIconFadeSeconds);
  gameIconSprite = gameIcon->sprite;
  iconLoaded_ = true;
}

void CrossGame::Start() {
  if (actionButton == nullptr) return;
  // A child's button is freed before this component's teardown, so the tile's button sits on
  // the tile's own node, where it lives exactly as long.
  if (&actionButton->node() != &node()) {
    engine::Log::Error("CrossGame \"" + node().name() +
                       "\": the action button must be on the tile's own node; taps are ignored");
    return;
  }
  click_ = engine::Connection(actionButton->onClick,
                              engine::Event<>::Listener::Bind<&CrossGame::OnClick>(this));
}

void CrossGame::OnDestroy() {
  // The button is on this node, so it is still there: the tap listener leaves it with the tile.
  click_.Reset();
}

void CrossGame::OnClick() {
  OpenUrl();
  gameClick_.Raise(crossGameData);
}

void CrossGame::OpenUrl() {
  CustomSystem::SystemManager::LogEvent(CrossPromoEventName(crossGameData.gameName), "");
  // The opener applies the address policy (http and https only) and logs a refusal.
  if (engine::UrlOpener* opener = engine().services().urlOpener)
    opener->Open(crossGameData.gameUrl);
  else
    engine::Log::Warning("CrossGame: no link opener on this platform");
}

}  // namespace CrossPromo
