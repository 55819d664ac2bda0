/*
 * Exercises the hub's value types by direct calls, with no state shared between tests: the text
 * forms of four enums, ASCII lower-casing, a parameter value that remembers its kind, and a
 * parameter map that remembers its order. The enum tables feed one generic helper that turns row
 * numbers into enum values. The map checks lean on the value checks, since two maps compare equal
 * only when their values agree in kind as well as in number.
 */
#include "hub/hub_types.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

TEST(HubTypes, EnumNamesAndLowerNames) {
  struct Case {
    std::string_view name;
    std::string lower;
  };
  // A row's index is cast to the enum, so each table must list its members in numeric order from 0
  // with no gap; swapping two rows fails both. The make argument carries the enum type, which lets
  // one lambda serve all four enums.
  auto check = [](const std::vector<Case>& cases, auto make) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      auto value = make(static_cast<int32_t>(i));
      EXPECT_EQ(EnumName(value), cases[i].name) << i;
      EXPECT_EQ(LowerName(value), cases[i].lower) << i;
    }
    // Past the named members, and below them: no name, the decimal number.
    auto past = make(static_cast<int32_t>(cases.size()));
    EXPECT_EQ(EnumName(past), "");
    EXPECT_EQ(LowerName(past), std::to_string(cases.size()));
    EXPECT_EQ(LowerName(make(-7)), "-7");
  };
  check({{"NONE", "none"},
         {"BANNER", "banner"},
         {"INTERSTITIAL", "interstitial"},
         {"REWARDED", "rewarded"}},
        [](int32_t v) { return static_cast<AdsType>(v); });
  check({{"NONE", "none"},
         {"LOADED", "loaded"},
         {"FAILEDTOLOAD", "failedtoload"},
         {"FAILEDTOSHOW", "failedtoshow"},
         {"OPENING", "opening"},
         {"CLOSED", "closed"},
         {"EARN", "earn"}},
        [](int32_t v) { return static_cast<AdsResult>(v); });
  check({{"None", "none"},
         {"TryAgain", "tryagain"},
         {"ShoHint", "shohint"},
         {"BuyCoinWithAds", "buycoinwithads"},
         {"FiftyPowerUp", "fiftypowerup"},
         {"SolvedItPowerUp", "solveditpowerup"},
         {"LevelEnd", "levelend"},
         {"RevelOneLetter", "reveloneletter"},
         {"RemoveOneLetter", "removeoneletter"}},
        [](int32_t v) { return static_cast<AdsPlacement>(v); });
  check({{"None", "none"},
         {"Start", "start"},
         {"Complete", "complete"},
         {"Fail", "fail"},
         {"Restart", "restart"}},
        [](int32_t v) { return static_cast<ProgressType>(v); });
  // The table shows that number 6 is named LevelEnd; this ties the enumerator itself to 6. The
  // size check holds the enum to the width of the int32_t it is cast from.
  EXPECT_EQ(static_cast<int32_t>(AdsPlacement::LevelEnd), 6);
  EXPECT_EQ(sizeof(AdsType), 4u);
}

TEST(HubTypes, AsciiLowerLeavesOtherBytesAlone) {
  EXPECT_EQ(AsciiLower("AZaz09_:-"), "azaz09_:-");
  // In UTF-8 the accented capitals are bytes outside A to Z, so they stay while the plain letters
  // after them change.
  EXPECT_EQ(AsciiLower("ÉCOLE Ünter"), "École Ünter");
  // The explicit length 3 keeps the zero byte inside the string; without it both strings would end
  // after one letter and B would go untested.
  EXPECT_EQ(AsciiLower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(HubTypes, ParamValueKinds) {
  // A typed null pointer, so the constructor is given C text that is null; the result is Absent,
  // not an empty Text.
  const char* null_text = nullptr;
  struct Case {
    ParamValue value;
    ParamValue::Kind kind;
  };
  const std::vector<Case> cases = {
      {ParamValue(), ParamValue::Kind::Absent},
      {ParamValue(null_text), ParamValue::Kind::Absent},
      {ParamValue("text"), ParamValue::Kind::Text},
      {ParamValue(std::string("s")), ParamValue::Kind::Text},
      {ParamValue(std::string_view("v")), ParamValue::Kind::Text},
      {ParamValue(int32_t{-5}), ParamValue::Kind::Int32},
      {ParamValue(int64_t{1} << 40), ParamValue::Kind::Int64},
      {ParamValue(0.25), ParamValue::Kind::Double},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.kind(), c.kind) << c.value;

  EXPECT_EQ(ParamValue("x").AsText(), "x");
  EXPECT_EQ(ParamValue(7).AsInt32(), 7);
  EXPECT_EQ(ParamValue(int64_t{7}).AsInt64(), 7);
  EXPECT_TRUE(ParamValue(7).IsInt32());
  EXPECT_FALSE(ParamValue(7).IsInt64());
  // Reading a value as another kind throws instead of converting, and an absent value throws too,
  // so callers must check the kind first.
  EXPECT_THROW(ParamValue(7).AsText(), std::bad_variant_access);
  EXPECT_THROW(ParamValue().AsDouble(), std::bad_variant_access);
  // Same number, different kinds: not equal.
  EXPECT_NE(ParamValue(7), ParamValue(int64_t{7}));
  EXPECT_EQ(ParamValue("a"), ParamValue(std::string("a")));
}

TEST(HubTypes, ParamMapKeepsInsertionOrderAndOneEntryPerName) {
  ParamMap map;
  EXPECT_TRUE(map.Empty());
  map.Set("level", 7);
  map.Set("event_type", "start");
  map.Set("score", 0);
  map.Set("level", 8);  // replaced in place, not moved to the end
  // An absent value still makes an entry: it counts towards the size of 4, and Find returns a
  // pointer to it, not null.
  map.Set("missing", ParamValue());

  std::vector<std::string> names;
  for (const auto& [name, value] : map) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"level", "event_type", "score", "missing"}));
  EXPECT_EQ(map.Size(), 4u);
  ASSERT_NE(map.Find("level"), nullptr);
  EXPECT_EQ(*map.Find("level"), ParamValue(8));
  EXPECT_TRUE(map.Find("missing")->IsAbsent());
  EXPECT_TRUE(map.Contains("missing"));
  EXPECT_EQ(map.Find("Level"), nullptr);  // names are case-sensitive

  EXPECT_TRUE(map.Erase("event_type"));
  EXPECT_FALSE(map.Erase("event_type"));
  // Erasing leaves the remaining entries in their order. Equality looks at that order, so the same
  // three entries with score first are unequal on the next line.
  EXPECT_EQ(map, (ParamMap{{"level", 8}, {"score", 0}, {"missing", ParamValue()}}));
  EXPECT_NE(map, (ParamMap{{"score", 0}, {"level", 8}, {"missing", ParamValue()}}));

  // A repeated name in a list keeps its first place and the later value.
  ParamMap listed{{"a", 1}, {"b", 2}, {"a", 3}};
  EXPECT_EQ(listed.Size(), 2u);
  EXPECT_EQ(listed.begin()->second, ParamValue(3));

  std::ostringstream text;
  text << ParamMap{{"a", "x"}, {"b", 2}, {"c", ParamValue()}};
  EXPECT_EQ(text.str(), "{a: \"x\", b: 2 (int32), c: (absent)}");
}

}  // namespace
