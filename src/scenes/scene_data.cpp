#include "scenes/scene_data.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

constexpr std::string_view kNames[] = {"NONE", "SYSTEM", "LOBBY", "GAMEPLAY"};

[[noreturn]] void Fail(std::string_view where, const std::string& key, std::string_view what) {
  throw std::runtime_error(std::string(where) + ": key \"" + key + "\": " + std::string(what));
}

SceneType DecodeType(const nlohmann::json& value, std::string_view where, const std::string& key) {
  if (value.is_string()) {
    if (auto type = ParseSceneType(value.get<std::string>())) return *type;
    Fail(where, key,
         "unknown screen kind \"" + value.get<std::string>() +
             "\" (NONE, SYSTEM, LOBBY or GAMEPLAY)");
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= 0 && n < static_cast<std::int64_t>(std::size(kNames)))
      return static_cast<SceneType>(n);
    Fail(where, key, "unknown screen kind " + std::to_string(n));
  }
  Fail(where, key, "expected a screen kind (a name or a number)");
}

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

SceneData SceneData::FromJson(const nlohmann::json& json, std::string_view where,
                              const std::string& keyPrefix) {
  if (!json.is_object())
    Fail(where, keyPrefix.empty() ? "sceneData" : keyPrefix.substr(0, keyPrefix.size() - 1),
         "expected an object");
  SceneData data;
  if (!json.contains("sceneInfoList")) return data;
  const auto& list = json["sceneInfoList"];
  if (!list.is_array()) Fail(where, keyPrefix + "sceneInfoList", "expected a list");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = keyPrefix + "sceneInfoList[" + std::to_string(i) + "]";
    const auto& entry = list[i];
    if (!entry.is_object()) Fail(where, at, "expected an object");
    SceneInfo info;
    if (entry.contains("sceneType"))
      info.sceneType = DecodeType(entry["sceneType"], where, at + ".sceneType");
    if (entry.contains("sceneName")) {
      if (!entry["sceneName"].is_string()) Fail(where, at + ".sceneName", "expected a text");
      info.sceneName = entry["sceneName"].get<std::string>();
    }
    data.sceneInfoList.push_back(std::move(info));
  }
  return data;
}

SceneType DecodeSceneType(const nlohmann::json& value, std::string_view where,
                          const std::string& key) {
  return DecodeType(value, where, key);
}
