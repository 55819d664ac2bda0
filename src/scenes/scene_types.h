// The kinds of screen the scene controller brings up, and their names in scene data.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class SceneType : int32_t { NONE = 0, SYSTEM = 1, LOBBY = 2, GAMEPLAY = 3, GALLERY = 4 };

// The member's name as written ("GAMEPLAY"); empty for a value without one.
std::string_view EnumName(SceneType value);
// The member named exactly `name`; nothing for any other text.
std::optional<SceneType> ParseSceneType(std::string_view name);
