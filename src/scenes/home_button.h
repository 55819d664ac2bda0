// HomeButton: a button that goes back to the lobby (BackNavigation::GoBack) when clicked.
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Button;
}

class HomeButton : public engine::Component {
 public:
  engine::Button* button = nullptr;  // scene data

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Connection onClick_;
};
