/*
 * Fills the screen catalogue from JSON and looks screens up by kind; one name table serves both
 * reading and writing a kind, so the two cannot drift apart.
 */
#include "scenes/scene_data.h"

#include <string>

#include "engine/enum_names.h"

namespace {

constexpr engine::NameTable<SceneType, 5> kNames{{
    {SceneType::NONE, "NONE"},
    {SceneType::SYSTEM, "SYSTEM"},
    {SceneType::LOBBY, "LOBBY"},
    {SceneType::GAMEPLAY, "GAMEPLAY"},
    {SceneType::GALLERY, "GALLERY"},
}};

}  // namespace

std::string_view EnumName(SceneType value) { return engine::NameOf(kNames, value); }

std::optional<SceneType> ParseSceneType(std::string_view name) {
  return engine::MemberNamed(kNames, name);
}

std::optional<std::string> SceneData::GetSceneName(SceneType sceneType) const {
  // The first match ends the search even when its sceneName is empty; the caller then gets an
  // empty string, not nullopt.
  for (const auto& info : sceneInfoList)
    if (info.sceneType == sceneType) return info.sceneName;
  return std::nullopt;
}

SceneData SceneData::FromJson(const engine::DataJson& json, std::string_view where) {
  SceneData data;
  engine::DecodeRecord(json, data, where, engine::RecordNulls::Refused);
  return data;
}
