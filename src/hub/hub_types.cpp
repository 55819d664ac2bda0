/*
 * Turns the ad and progress enumerations into text and implements the analytics parameter values
 * and map. Each enumeration has a name table that its EnumName overload reads; LowerName goes
 * through that overload, so both share one spelling. ParamMap keeps its entries in a vector, and
 * its construction, insertion and lookup all rest on one linear Find, which is what keeps names
 * unique.
 */
#include "hub/hub_types.h"

#include <array>
#include <ostream>

#include "engine/enum_names.h"

namespace {

template <typename E>
std::string LowerOrNumber(E value) {
  const std::string_view name = EnumName(value);
  // An empty name marks a value outside the table, so AdsType 7 gives "7".
  if (name.empty()) return std::to_string(static_cast<int32_t>(value));
  return AsciiLower(name);
}

constexpr engine::NameTable<AdsType, 4> kAdsTypeNames{{
    {AdsType::NONE, "NONE"},
    {AdsType::BANNER, "BANNER"},
    {AdsType::INTERSTITIAL, "INTERSTITIAL"},
    {AdsType::REWARDED, "REWARDED"},
}};

constexpr engine::NameTable<AdsResult, 7> kAdsResultNames{{
    {AdsResult::NONE, "NONE"},
    {AdsResult::LOADED, "LOADED"},
    {AdsResult::FAILEDTOLOAD, "FAILEDTOLOAD"},
    {AdsResult::FAILEDTOSHOW, "FAILEDTOSHOW"},
    {AdsResult::OPENING, "OPENING"},
    {AdsResult::CLOSED, "CLOSED"},
    {AdsResult::EARN, "EARN"},
}};

// Lower-cased, these spellings end up in event names such as "ad_interstitial_levelend", so
// changing one changes what is reported. A member without a row would be reported by its number.
constexpr engine::NameTable<AdsPlacement, 9> kAdsPlacementNames{{
    {AdsPlacement::None, "None"},
    {AdsPlacement::TryAgain, "TryAgain"},
    {AdsPlacement::ShoHint, "ShoHint"},
    {AdsPlacement::BuyCoinWithAds, "BuyCoinWithAds"},
    {AdsPlacement::FiftyPowerUp, "FiftyPowerUp"},
    {AdsPlacement::SolvedItPowerUp, "SolvedItPowerUp"},
    {AdsPlacement::LevelEnd, "LevelEnd"},
    {AdsPlacement::RevelOneLetter, "RevelOneLetter"},
    {AdsPlacement::RemoveOneLetter, "RemoveOneLetter"},
}};

constexpr engine::NameTable<ProgressType, 5> kProgressTypeNames{{
    {ProgressType::None, "None"},
    {ProgressType::Start, "Start"},
    {ProgressType::Complete, "Complete"},
    {ProgressType::Fail, "Fail"},
    {ProgressType::Restart, "Restart"},
}};

}  // namespace

std::string_view EnumName(AdsType value) { return engine::NameOf(kAdsTypeNames, value); }
std::string_view EnumName(AdsResult value) { return engine::NameOf(kAdsResultNames, value); }
std::string_view EnumName(AdsPlacement value) { return engine::NameOf(kAdsPlacementNames, value); }
std::string_view EnumName(ProgressType value) { return engine::NameOf(kProgressTypeNames, value); }

std::string LowerName(AdsType value) { return LowerOrNumber(value); }
std::string LowerName(AdsResult value) { return LowerOrNumber(value); }
std::string LowerName(AdsPlacement value) { return LowerOrNumber(value); }
std::string LowerName(ProgressType value) { return LowerOrNumber(value); }

ParamValue::ParamValue(const char* text) {
  // A null pointer leaves the default, absent value; "" still becomes a text value.
  if (text != nullptr) value_ = std::string(text);
}

// The suffix tells apart 5 (int32) and 5 (int64), which print the same digits but compare unequal.
std::ostream& operator<<(std::ostream& out, const ParamValue& value) {
  switch (value.kind()) {
    case ParamValue::Kind::Absent:
      return out << "(absent)";
    case ParamValue::Kind::Text:
      return out << '"' << value.AsText() << '"';
    case ParamValue::Kind::Int32:
      return out << value.AsInt32() << " (int32)";
    case ParamValue::Kind::Int64:
      return out << value.AsInt64() << " (int64)";
    case ParamValue::Kind::Double:
      return out << value.AsDouble() << " (double)";
  }
  return out;
}

ParamMap::ParamMap(std::initializer_list<Entry> entries) {
  // Going through Set merges repeats: a=1, b=2, a=3 becomes a=3, b=2.
  for (const Entry& entry : entries) Set(entry.first, entry.second);
}

void ParamMap::Set(std::string_view name, ParamValue value) {
  if (ParamValue* existing = Find(name)) {
    *existing = std::move(value);
    return;
  }
  // Appending may reallocate the vector, so pointers from an earlier Find must not be kept across
  // a Set.
  entries_.emplace_back(std::string(name), std::move(value));
}

const ParamValue* ParamMap::Find(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

ParamValue* ParamMap::Find(std::string_view name) {
  // The cast to const selects the other overload; without it this would call itself forever.
  return const_cast<ParamValue*>(static_cast<const ParamMap&>(*this).Find(name));
}

bool ParamMap::Erase(std::string_view name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == name) {
      entries_.erase(it);
      // Names are unique, so one match is enough, and the loop must not go on with the erased
      // iterator.
      return true;
    }
  }
  return false;
}

std::ostream& operator<<(std::ostream& out, const ParamMap& map) {
  out << '{';
  bool first = true;
  for (const auto& [name, value] : map) {
    out << (first ? "" : ", ") << name << ": " << value;
    first = false;
  }
  return out << '}';
}
