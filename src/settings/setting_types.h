// The settings and sound cue enumerations, and their names.
//
// Both travel as 32-bit integers. Names are the members' names as written ("BUTTON_CLICK");
// preferences keys use them in lower case ("setting_data_sound"). Haptic kinds are named by the
// engine's members ("LightImpact") in the cue list and in tool output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/haptics_service.h"

enum class SettingType : int32_t { NONE = 0, SOUND = 1, MUSIC = 2, VIBRATION = 3 };

enum class AudioType : int32_t {
  NONE = 0,
  WIN = 1,
  LOSE = 2,
  CORRECT_ANS = 3,
  WRONG_ANS = 4,
  BUTTON_CLICK = 5,
  COIN_BRUST = 6,
  COIN_COLLECT = 7,
  HINT_SOUND = 8,
  BACKGROUND = 9,
  PLAY_BUTTON_CLICK = 10,
  HINT_FIFTY = 11,
  HINT_SOLVED = 12,
  FIND = 13,
  HIDE = 14,
  MILESTONE = 15,
  STROKE_MISS = 16,  // the soft answer to a stroke that did not solve
};

// The member's name; empty for a value without one.
std::string_view EnumName(SettingType value);
std::string_view EnumName(AudioType value);
std::string_view EnumName(engine::HapticKind value);

// The member's name in lower case, or the decimal number of a value without a name.
std::string LowerName(SettingType value);
std::string LowerName(AudioType value);

// The member named exactly `name`; nothing for any other text.
std::optional<SettingType> ParseSettingType(std::string_view name);
std::optional<AudioType> ParseAudioType(std::string_view name);
std::optional<engine::HapticKind> ParseHapticKind(std::string_view name);
