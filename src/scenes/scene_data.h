// The screen catalogue: which engine screen serves each kind. Authored as scene data
// (assets/scenes.json) and not changed while the game runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_record.h"
#include "scenes/scene_info.h"

struct SceneData {
  std::vector<SceneInfo> sceneInfoList;

  // The name of the first entry, in list order, of that kind; nothing when none is.
  std::optional<std::string> GetSceneName(SceneType sceneType) const;

  // Decodes {"sceneInfoList":[{"sceneType":"GAMEPLAY","sceneName":"Gameplay"}, ...]}.
  // Missing keys keep the defaults; a kind is a member name or its number. A wrong type or
  // an unknown kind throws engine::DataError naming `where` and the key at fault.
  static SceneData FromJson(const engine::DataJson& json, std::string_view where);
};

// Scene data as records: a screen kind is a member name or its number.
ONESTROKE_RECORD_ENUM(SceneType, "screen kind", ParseSceneType, EnumName,
                      "NONE, SYSTEM, LOBBY or GAMEPLAY")
ONESTROKE_RECORD(SceneInfo, sceneType, sceneName)
ONESTROKE_RECORD(SceneData, sceneInfoList)
