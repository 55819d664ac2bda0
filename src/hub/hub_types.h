// Types shared by the game and its services: the ad and progress enumerations, the
// analytics parameter map and the ad completion callback.
//
// Enumerations travel as 32-bit integers; where a name is needed (analytics event names,
// preferences keys) the member's name is used, lower-cased, and a value without a name
// gives its decimal number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/enum_names.h"
#include "engine/services/analytics_value.h"

enum class AdsType : int32_t { NONE = 0, BANNER = 1, INTERSTITIAL = 2, REWARDED = 3 };

enum class AdsResult : int32_t {
  NONE = 0,
  LOADED = 1,
  FAILEDTOLOAD = 2,
  FAILEDTOSHOW = 3,
  OPENING = 4,
  CLOSED = 5,
  EARN = 6,
};

enum class AdsPlacement : int32_t {
  None = 0,
  TryAgain = 1,
  ShoHint = 2,
  BuyCoinWithAds = 3,
  FiftyPowerUp = 4,
  SolvedItPowerUp = 5,
  LevelEnd = 6,
  RevelOneLetter = 7,
  RemoveOneLetter = 8,
};

enum class ProgressType : int32_t { None = 0, Start = 1, Complete = 2, Fail = 3, Restart = 4 };

// The member's name as written ("INTERSTITIAL", "ShoHint"); empty for a value without one.
std::string_view EnumName(AdsType value);
std::string_view EnumName(AdsResult value);
std::string_view EnumName(AdsPlacement value);
std::string_view EnumName(ProgressType value);

// The member's name in lower case ("interstitial", "shohint"), or the decimal number of a
// value without a name ("42", "-1").
std::string LowerName(AdsType value);
std::string LowerName(AdsResult value);
std::string LowerName(AdsPlacement value);
std::string LowerName(ProgressType value);

using engine::AsciiLower;  // ASCII lower case; other bytes (UTF-8 included) pass unchanged

// Called once an ad request has been dealt with: true when the ad was shown (for a rewarded
// ad: when the reward was earned), false when it was refused or failed. May be empty.
using CompletionCallback = std::function<void(bool)>;

// A dynamically typed analytics parameter: absent, text, 32-bit or 64-bit integer, or double.
class ParamValue {
 public:
  enum class Kind { Absent, Text, Int32, Int64, Double };
  using Variant = engine::AnalyticsValue;

  ParamValue() = default;  // absent
  ParamValue(std::string text) : value_(std::move(text)) {}
  ParamValue(std::string_view text) : value_(std::string(text)) {}
  ParamValue(const char* text);  // a null pointer is an absent value
  ParamValue(int32_t number) : value_(number) {}
  ParamValue(int64_t number) : value_(number) {}
  ParamValue(double number) : value_(number) {}
  ParamValue(bool) = delete;  // no boolean kind: say which integer is meant

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsAbsent() const { return kind() == Kind::Absent; }
  bool IsText() const { return kind() == Kind::Text; }
  bool IsInt32() const { return kind() == Kind::Int32; }
  bool IsInt64() const { return kind() == Kind::Int64; }
  bool IsDouble() const { return kind() == Kind::Double; }

  // Throw std::bad_variant_access when the value is of another kind.
  const std::string& AsText() const { return std::get<std::string>(value_); }
  int32_t AsInt32() const { return std::get<int32_t>(value_); }
  int64_t AsInt64() const { return std::get<int64_t>(value_); }
  double AsDouble() const { return std::get<double>(value_); }

  const Variant& variant() const { return value_; }

  friend bool operator==(const ParamValue&, const ParamValue&) = default;

 private:
  Variant value_;
};

std::ostream& operator<<(std::ostream& out, const ParamValue& value);  // for test messages

// The parameters of one analytics report: one entry per name, enumerated in insertion order.
// Setting a name that is already there replaces its value in place. Maps are small (a few
// entries), so lookup is a linear scan.
class ParamMap {
 public:
  using Entry = std::pair<std::string, ParamValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  ParamMap() = default;
  // A repeated name keeps its first position and takes the later value, as with Set.
  ParamMap(std::initializer_list<Entry> entries);

  void Set(std::string_view name, ParamValue value);
  const ParamValue* Find(std::string_view name) const;  // null when the name is not there
  ParamValue* Find(std::string_view name);
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  bool Erase(std::string_view name);  // false when the name was not there
  void Clear() { entries_.clear(); }

  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // Equal when they hold the same entries in the same order.
  friend bool operator==(const ParamMap&, const ParamMap&) = default;

 private:
  std::vector<Entry> entries_;
};

std::ostream& operator<<(std::ostream& out, const ParamMap& map);  // for test messages
