/*
 * Maps the setting, cue and haptic enumerations to and from text through one table each. The
 * parsers and EnumName share a table, so a name that is written out reads back as the same member.
 * LowerName builds on EnumName and feeds the preference keys, which makes some of these spellings
 * part of the player's stored data.
 */
#include "settings/setting_types.h"

#include <array>
#include <utility>

#include "engine/enum_names.h"
#include "hub/hub_types.h"

namespace {

using engine::NameTable;

// Renaming a row moves a stored setting: MUSIC is kept under "setting_data_music", and after a
// rename the old choice would no longer be found and the default would apply.
constexpr NameTable<SettingType, 4> kSettingTypes{{
    {SettingType::NONE, "NONE"},
    {SettingType::SOUND, "SOUND"},
    {SettingType::MUSIC, "MUSIC"},
    {SettingType::VIBRATION, "VIBRATION"},
}};

// Cue files select their sound by these exact spellings, so a changed one has to be changed in the
// files too.
constexpr NameTable<AudioType, 17> kAudioTypes{{
    {AudioType::NONE, "NONE"},
    {AudioType::WIN, "WIN"},
    {AudioType::LOSE, "LOSE"},
    {AudioType::CORRECT_ANS, "CORRECT_ANS"},
    {AudioType::WRONG_ANS, "WRONG_ANS"},
    {AudioType::BUTTON_CLICK, "BUTTON_CLICK"},
    {AudioType::COIN_BRUST, "COIN_BRUST"},
    {AudioType::COIN_COLLECT, "COIN_COLLECT"},
    {AudioType::HINT_SOUND, "HINT_SOUND"},
    {AudioType::BACKGROUND, "BACKGROUND"},
    {AudioType::PLAY_BUTTON_CLICK, "PLAY_BUTTON_CLICK"},
    {AudioType::HINT_FIFTY, "HINT_FIFTY"},
    {AudioType::HINT_SOLVED, "HINT_SOLVED"},
    {AudioType::FIND, "FIND"},
    {AudioType::HIDE, "HIDE"},
    {AudioType::MILESTONE, "MILESTONE"},
    {AudioType::STROKE_MISS, "STROKE_MISS"},
}};

using engine::HapticKind;
constexpr NameTable<HapticKind, 10> kHapticKinds{{
    {HapticKind::Selection, "Selection"},
    {HapticKind::Success, "Success"},
    {HapticKind::Warning, "Warning"},
    {HapticKind::Failure, "Failure"},
    {HapticKind::LightImpact, "LightImpact"},
    {HapticKind::MediumImpact, "MediumImpact"},
    {HapticKind::HeavyImpact, "HeavyImpact"},
    {HapticKind::RigidImpact, "RigidImpact"},
    {HapticKind::SoftImpact, "SoftImpact"},
    {HapticKind::None, "None"},
}};

// A value without a name becomes its number, so 9 as a SettingType gives "9" and the key
// "setting_data_9" instead of a bare prefix that all such values would share.
template <typename E>
std::string Lower(std::string_view name, E value) {
  if (name.empty()) return std::to_string(static_cast<int32_t>(value));
  return AsciiLower(name);
}

}  // namespace

std::string_view EnumName(SettingType value) { return engine::NameOf(kSettingTypes, value); }
std::string_view EnumName(AudioType value) { return engine::NameOf(kAudioTypes, value); }
std::string_view EnumName(engine::HapticKind value) { return engine::NameOf(kHapticKinds, value); }

std::string LowerName(SettingType value) { return Lower(EnumName(value), value); }
std::string LowerName(AudioType value) { return Lower(EnumName(value), value); }

std::optional<SettingType> ParseSettingType(std::string_view name) {
  return engine::MemberNamed(kSettingTypes, name);
}
std::optional<AudioType> ParseAudioType(std::string_view name) {
  return engine::MemberNamed(kAudioTypes, name);
}
// The match is exact, capitals included: "LightImpact" is found, "lightimpact" gives nullopt.
std::optional<engine::HapticKind> ParseHapticKind(std::string_view name) {
  return engine::MemberNamed(kHapticKinds, name);
}
