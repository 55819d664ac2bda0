// One entry of the screen catalogue: a kind of screen and the engine's name for it.
#pragma once

#include <string>

#include "scenes/scene_types.h"

struct SceneInfo {
  SceneType sceneType = SceneType::NONE;
  std::string sceneName;
};
