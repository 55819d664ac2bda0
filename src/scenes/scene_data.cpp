/*
 * Converts screen kinds to and from their names and finds a kind's screen in the catalogue by
 * scanning the list.
 */
#include "scenes/scene_data.h"

#include <string>

namespace {

// Indexed by the enumerator's value, so the order must match SceneType: GAMEPLAY is 3 and stands
// at index 3.
constexpr std::string_view kNames[] = {"NONE", "SYSTEM", "LOBBY", "GAMEPLAY", "GALLERY"};

}  // namespace

std::string_view EnumName(SceneType value) {
  const auto i = static_cast<std::int32_t>(value);
  return i >= 0 && i < static_cast<std::int32_t>(std::size(kNames)) ? kNames[i] : "";
}

std::optional<SceneType> ParseSceneType(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return static_cast<SceneType>(i);
  return std::nullopt;
}

std::optional<std::string> SceneData::GetSceneName(SceneType sceneType) const {
  for (const auto& info : sceneInfoList)
    if (info.sceneType == sceneType) return info.sceneName;
  return std::nullopt;
}

SceneData SceneData::FromJson(const engine::DataJson& json, std::string_view where) {
  SceneData data;
  engine::DecodeRecord(json, data, where, engine::RecordNulls::Refused);
  return data;
}
