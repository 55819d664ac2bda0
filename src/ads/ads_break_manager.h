// AdsBreakManager: a full-screen overlay that covers the game during an ad break and swallows
// every touch: buttons beneath it are not pressed (its group blocks raycasts over the screen)
// and the drawing input ignores the pointer (it holds the engine's pointer capture), so a stroke
// in progress when it appears ends there, as if released, and solves nothing. The ad system
// drives it through OnAdsShowToggle, from "Ads Break!" until the request's completion.
// Hidden is opacity 0 with input passing through; the group stays in the scene.
#pragma once

#include "engine/component.h"

namespace engine {
class UIGroup;
}

class AdsBreakManager : public engine::Component {
 public:
  static inline AdsBreakManager* Instance = nullptr;

  static void SetActive(bool active);
  // The overlay is up and catching input.
  static bool catching();

  void SetBlockCanvas(engine::UIGroup* group) { blockCanvas = group; }

  void Awake() override { Instance = this; }
  void OnDestroy() override;

 private:
  engine::UIGroup* blockCanvas = nullptr;  // scene data
  bool active_ = false;
};
