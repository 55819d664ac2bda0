// CrossGame: one tile of the cross-promotion panel: the game's name, its icon (downloaded
// through the image loader, cached, faded in over 2 s, the placeholder shown meanwhile) and a
// button that reports the tap and opens the game's store page.
//
// Icons are fetched only from https addresses (plain http only from this machine, for tests);
// any other address keeps the placeholder and is logged. The download runs as a routine of
// the tile, so a tile destroyed meanwhile is never touched by its completion.
#pragma once

#include "crosspromo/cross_games.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace CrossPromo {

class CrossGame : public engine::Component {
 public:
  static constexpr float kIconFadeSeconds = 2;

  // Scene data, wired by the tile template. The button is on the tile's own node.
  engine::Button* actionButton = nullptr;
  engine::Text* gameName = nullptr;
  engine::Image* gameIcon = nullptr;
  engine::Sprite gameIconSprite;  // what the icon showed when its loading ended
  CrossGameData crossGameData;

 private:
  engine::Event<const CrossGameData&> gameClick_;

 public:
  // Raised after each tap, with the tile's entry.
  const engine::Sink<const CrossGameData&> OnGameClick{gameClick_};

  void InitializeGame(const CrossGameData& _crossGameData, const engine::Sprite& placeHolderImage);

  void Start() override;
  void OnDestroy() override;

  bool iconLoaded() const { return iconLoaded_; }

 private:
  void OnClick();
  void OpenUrl();
  engine::Routine LoadIcon(std::string url);

  engine::Connection click_;
  engine::RoutineId loading_ = 0;
  bool iconLoaded_ = false;
};

}  // namespace CrossPromo
