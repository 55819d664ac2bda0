// MoreGamesButton: the lobby's way into the cross-promotion panel. Its button raises
// SystemManager.CrossPromo(true), and it is shown only while the registered panel's record is
// active (checked when the lobby starts and in every frame after, since the panel can come
// up later than the lobby).
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui.h"

namespace CrossPromo {

class MoreGamesButton : public engine::Component {
 public:
  // Scene data: the button, on a node of its own that this component shows and hides. This
  // component sits on another node (a hidden node gets no updates).
  engine::Button* button = nullptr;

  // The record changes only in frames that run anyway (a dispatched answer, a start), and the
  // frame after them runs too: no frame has to run for this check alone.
  MoreGamesButton() { SetUpdateEveryFrame(false); }

  void Start() override;
  void Update() override;

  static bool Wanted();  // a panel is registered and its record is active

 private:
  static void OnClick();
};

}  // namespace CrossPromo
