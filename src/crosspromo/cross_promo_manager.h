// CrossPromoManager: the cross-promotion panel. When it starts it builds one tile per promoted
// game of the record that CrossPromoDataManager holds at that moment (a record that arrives
// later does not reach it), and it fades in and out when the hub's OnCrossPromo says so.
// The panel catches input only once it is fully shown and stops only once fully hidden.
//
// One panel is registered: a second one logs a warning, hides and destroys itself, and the
// registered one stays. A fade that is still running is stopped before the next starts.
#pragma once

#include <memory>

#include "crosspromo/cross_games.h"
#include "engine/engine.h"
#include "engine/event.h"
#include "engine/ui.h"

namespace CrossPromo {

class CrossGame;

class CrossPromoManager : public engine::Component {
 public:
  static constexpr float kFadeSeconds = 0.3f;

  static inline CrossPromoManager* Instance = nullptr;

  std::shared_ptr<const CrossGames> crossGames;  // the record the panel was built from
  // Scene data.
  engine::Template crossGame;  // the tile template; its root holds the CrossGame
  engine::Node* holder = nullptr;
  engine::Sprite placeHolderImage;
  engine::UIGroup* promoCanvas = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void InitCrossPromo();
  bool isActive() const { return crossGames && crossGames->isActive; }
  // The tiles under the holder, in order.
  std::vector<CrossGame*> Tiles() const;

 private:
  void OnCrossPromo(bool status);
  void Show(float duration);
  void Hide(float duration);
  void FadeTo(float alpha, float duration, bool blocksWhenDone);

  engine::Connection crossPromo_;
  bool duplicate_ = false;
};

}  // namespace CrossPromo
