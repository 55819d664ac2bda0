// LoadingBar: the loading display over every screen change. It follows the screen
// controller's class-wide events: shown at a load's start, its fill as wide as the count
// (0 to 100) says, hidden when the load is complete.
//
// It lives on the permanent screen, on a node that stays shown; only `panel` is shown and
// hidden, so the events always reach it. The fill grows from its left edge: its width is
// `fullWidth` times progress / 100 (the builder gives it a left pivot).
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class LoadingBar : public engine::Component {
 public:
  static inline LoadingBar* Instance = nullptr;

  // Scene data.
  engine::Node* panel = nullptr;  // shown while a load runs
  engine::Node* fill = nullptr;   // the bar; its width follows the count
  engine::Text* label = nullptr;  // "42%"; optional
  float fullWidth = 6;            // the fill's width at 100

  bool shown() const;
  int progress() const { return progress_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnStart();
  void OnProgress(int value);
  void OnComplete();

  engine::Connection onStart_, onProgress_, onComplete_;
  int progress_ = 0;
};
