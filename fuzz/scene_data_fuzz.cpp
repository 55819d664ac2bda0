// The screen catalogue (assets/scenes.json): SceneControllerData::FromJson, which decodes the
// start kind and SceneData::FromJson's list. Refusals are std::runtime_error.
#include <stdexcept>

#include "fuzz_target.h"
#include "json_asset.h"
#include "scenes/scene_controller.h"
#include "scenes/scene_data.h"

ONESTROKE_FUZZ_TARGET(scene_data) {
  engine::DataJson json;
  if (!fuzz::ParseAsset(fuzz::Text(data, size), json)) return 0;
  try {
    const SceneControllerData decoded = SceneControllerData::FromJson(json, "scenes.json");
    for (const SceneInfo& info : decoded.sceneData.sceneInfoList)
      (void)decoded.sceneData.GetSceneName(info.sceneType);
  } catch (const std::runtime_error&) {
  }
  // The list decoder alone, on whatever the document is.
  try {
    (void)SceneData::FromJson(json, "scenes.json");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
