// The screen catalogue: which engine screen serves each kind. Authored as scene data
// (assets/scenes.json) and not changed while the game runs.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/scene_info.h"

struct SceneData {
  std::vector<SceneInfo> sceneInfoList;

  // The name of the first entry, in list order, of that kind; nothing when none is.
  std::optional<std::string> GetSceneName(SceneType sceneType) const;

  // Decodes {"sceneInfoList":[{"sceneType":"GAMEPLAY","sceneName":"Gameplay"}, ...]}.
  // Missing keys keep the defaults; a kind is a member name or its number. A wrong type or
  // an unknown kind throws std::runtime_error naming `where` and the key at fault (after
  // `keyPrefix`, the path of this record in its document).
  static SceneData FromJson(const nlohmann::json& json, std::string_view where,
                            const std::string& keyPrefix = "");
};

// A screen kind in scene data: a member name or its number. Throws std::runtime_error naming
// `where` and `key` for anything else.
SceneType DecodeSceneType(const nlohmann::json& value, std::string_view where,
                          const std::string& key);
