// LobbyMenu: the lobby's Play button. Play asks the screen controller for the gameplay screen;
// the button then stays disabled, since the lobby is on its way out and a second request
// would start a second screen change.
#pragma once

#include "engine/component.h"

namespace engine {
class Button;
}

class LobbyMenu : public engine::Component {
 public:
  static inline LobbyMenu* Instance = nullptr;

  // Scene data.
  engine::Button* playButton = nullptr;  // in this node's subtree (it goes first)

  void Play();

  void Awake() override;
  void OnDestroy() override;
};
