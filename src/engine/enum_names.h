// Names of enumeration members, one table per enumeration: the one way an `EnumName(value)`
// is written (records read and write them through ONESTROKE_RECORD_ENUM, the bot driver and
// the logs print them).
//
//   constexpr engine::NameTable<Op, 2> kOpNames{{{Op::Play, "Play"}, {Op::Stop, "Stop"}}};
//   std::string_view EnumName(Op value) { return engine::NameOf(kOpNames, value); }
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

template <typename E, std::size_t N>
using NameTable = std::array<std::pair<E, std::string_view>, N>;

// The member's name; empty for a value the table does not list.
template <typename E, std::size_t N>
constexpr std::string_view NameOf(const NameTable<E, N>& table, E value) {
  for (const auto& [member, name] : table)
    if (member == value) return name;
  return {};
}

// The member of that name, exactly as written.
template <typename E, std::size_t N>
constexpr std::optional<E> MemberNamed(const NameTable<E, N>& table, std::string_view text) {
  for (const auto& [member, name] : table)
    if (name == text) return member;
  return std::nullopt;
}

// ASCII lower case ("in progress" from "IN PROGRESS"); other bytes (UTF-8 included) pass
// unchanged. For names in lower case: AsciiLower(EnumName(value)).
inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace engine
