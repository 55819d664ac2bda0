/*
 * Holds one name table for each enumeration and does every conversion by searching it. NameOf goes
 * from value to name and Parse from name to value, so both directions agree by sharing the same
 * rows. The public functions only choose the table. LowerName builds on EnumName and supplies the
 * text that settings use in their preferences keys, so renaming a SettingType row changes where
 * that setting is stored.
 */
#include "settings/types.h"

#include <array>
#include <utility>

#include "hub/types.h"

namespace {

template <typename E, std::size_t N>
using NameTable = std::array<std::pair<E, std::string_view>, N>;

// The row count is part of the type: an extra row fails to compile, but a missing one leaves a
// zero-valued member with an empty name, which Parse would match for empty text. Change the count
// together with the rows.
constexpr NameTable<SettingType, 4> kSettingTypes{{
    {SettingType::NONE, "NONE"},
    {SettingType::SOUND, "SOUND"},
    {SettingType::MUSIC, "MUSIC"},
    {SettingType::VIBRATION, "VIBRATION"},
}};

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

// The returned view points at a string literal in the table, so callers may keep it.
template <typename E, std::size_t N>
std::string_view NameOf(const NameTable<E, N>& table, E value) {
  for (const auto& [member, name] : table)
    if (member == value) return name;
  return {};
}

// The match is exact, including case: "SOUND" is found, "sound" is not.
template <typename E, std::size_t N>
std::optional<E> Parse(const NameTable<E, N>& table, std::string_view text) {
  for (const auto& [member, name] : table)
    if (name == text) return member;
  return std::nullopt;
}

// Falling back to the number keeps unnamed values apart: a SettingType of 7 gives "7", where an
// empty name would give them all the same key.
template <typename E>
std::string Lower(std::string_view name, E value) {
  if (name.empty()) return std::to_string(static_cast<int32_t>(value));
  return AsciiLower(name);
}

}  // namespace

std::string_view EnumName(SettingType value) { return NameOf(kSettingTypes, value); }
std::string_view EnumName(AudioType value) { return NameOf(kAudioTypes, value); }
std::string_view EnumName(engine::HapticKind value) { return NameOf(kHapticKinds, value); }

std::string LowerName(SettingType value) { return Lower(EnumName(value), value); }
std::string LowerName(AudioType value) { return Lower(EnumName(value), value); }

std::optional<SettingType> ParseSettingType(std::string_view name) {
  return Parse(kSettingTypes, name);
}
std::optional<AudioType> ParseAudioType(std::string_view name) { return Parse(kAudioTypes, name); }
std::optional<engine::HapticKind> ParseHapticKind(std::string_view name) {
  return Parse(kHapticKinds, name);
}
