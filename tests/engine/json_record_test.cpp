/*
 * Drives the JSON record codec in both directions: structs registered through macros are filled
 * from text and turned back into text. Decode serves the tests that want a record by value and
 * turns a null result into an exception, while the tests of null results and 64-bit limits call
 * the codec directly. Together they pin down which defaults survive decoding, how an error names
 * the document and the key path, where numbers stop fitting, and the exact text written.
 */
#include "engine/json_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace remote_json_test {

struct Gate {
  int32_t ramSize = 0;
  std::vector<int32_t> androidVersions;
  bool ramSizeCheck = false;
};
ONESTROKE_RECORD(Gate, ramSize, androidVersions, ramSizeCheck)

struct Empty {};
ONESTROKE_EMPTY_RECORD(Empty)

struct Settings {
  std::optional<std::string> remoteKey;
  // True on purpose: a decoder that reset absent fields to a plain false would pass unnoticed with
  // a false default.
  bool adsActive = true;
  Gate gate;
  Empty nothing;
  std::vector<Gate> gates;
  float gapTime = 0;
  std::string title = "local";
};
ONESTROKE_RECORD(Settings, remoteKey, adsActive, gate, nothing, gates, gapTime, title)

struct Wide {
  int64_t big = 0;
  uint64_t ubig = 0;
};
ONESTROKE_RECORD(Wide, big, ubig)

}  // namespace remote_json_test

namespace {

using engine::RecordError;
using engine::RecordFromText;
using engine::RecordToText;
using engine::kRecordTextMaxBytes;

using remote_json_test::Gate;
using remote_json_test::Settings;

// Throws std::logic_error when there is no record, while a RecordError from the decoder passes
// straight through. The fixed document name is what the error test expects at the front of each
// message.
Settings Decode(const std::string& text) {
  auto record = RecordFromText<Settings>(text, "remote value \"ads_data\"");
  if (!record) throw std::logic_error("no record");
  return *record;
}

TEST(EngineJsonRecord, MissingKeysAndNullsKeepTheDefaultsNestedRecordsAndListsIncluded) {
  const Settings s = Decode(R"({"gapTime": 30, "unknown": [1, 2], "gate": null, "title": null})");
  EXPECT_EQ(s.gapTime, 30);
  EXPECT_TRUE(s.adsActive) << "a default that is not the type's default survives";
  EXPECT_FALSE(s.remoteKey.has_value());
  EXPECT_EQ(s.gate.ramSize, 0);
  EXPECT_TRUE(s.gate.androidVersions.empty());
  EXPECT_TRUE(s.gates.empty());
  EXPECT_EQ(s.title, "local");

  // An empty object in a list still counts as an element, with every field at its default, so two
  // gates come back.
  const Settings n =
      Decode(R"({"gate": {"androidVersions": [29, 30]}, "gates": [{}, {"ramSize": 3}]})");
  EXPECT_EQ(n.gate.androidVersions, (std::vector<int32_t>{29, 30}));
  ASSERT_EQ(n.gates.size(), 2u);
  EXPECT_EQ(n.gates[1].ramSize, 3);
  EXPECT_FALSE(n.gates[0].ramSizeCheck);
}

TEST(EngineJsonRecord, EmptyTextOrNullIsNoRecord) {
  // No record is reported as a null pointer, not as an error.
  EXPECT_EQ(RecordFromText<Settings>("", "x"), nullptr);
  EXPECT_EQ(RecordFromText<Settings>("null", "x"), nullptr);
}

TEST(EngineJsonRecord, BadTextIsAnErrorNamingTheDocumentAndTheKey) {
  struct Case {
    std::string text;
    std::string message;  // a fragment of the error
  };
  // Near misses matter here: 3000000000 is whole but above the int32 maximum of 2147483647, and
  // 1e300 is valid JSON that no float holds. The 70 brackets are balanced, so only the depth limit
  // can refuse them, and the last text is two bytes over the cap because of its quotes.
  const Case cases[] = {
      {"{\"gapTime\": ", "remote value \"ads_data\": not valid JSON"},
      {"[1, 2]", "remote value \"ads_data\": expected an object, got a list"},
      {R"({"adsActive": 1})", "key \"adsActive\": expected true or false, got a number"},
      {R"({"title": 5})", "key \"title\": expected text, got a number"},
      {R"({"gapTime": "soon"})", "key \"gapTime\": expected a number, got text"},
      {R"({"gapTime": 1e300})", "key \"gapTime\": number out of range"},
      {R"({"gate": {"ramSize": 2.5}})", "key \"gate.ramSize\": expected a whole number"},
      {R"({"gate": {"ramSize": 3000000000}})", "key \"gate.ramSize\": number out of range"},
      {R"({"gate": {"ramSize": -3000000000}})", "key \"gate.ramSize\": number out of range"},
      {R"({"gate": []})", "key \"gate\": expected an object, got a list"},
      {R"({"gates": [{}, {"androidVersions": [1, "2"]}]})",
       "key \"gates[1].androidVersions[1]\": expected a whole number, got text"},
      {R"({"gates": {}})", "key \"gates\": expected a list, got an object"},
      {std::string(70, '[') + std::string(70, ']'), "nested more than 64 levels deep"},
      {"\"" + std::string(kRecordTextMaxBytes, 'a') + "\"", "longer than"},
  };
  for (const Case& c : cases) {
    // Cut to 60 characters because the last text is longer than the size cap.
    SCOPED_TRACE(c.text.substr(0, 60));
    try {
      Decode(c.text);
      ADD_FAILURE() << "decoded";
    } catch (const RecordError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // rfind with position 0 matches only at the start, so the message must begin with the
      // document name.
      EXPECT_EQ(std::string(e.what()).rfind("remote value \"ads_data\"", 0), 0u) << e.what();
    }
  }
}

// A whole number written as a fraction at 2^63 or 2^64 passed a range check against max()
// (which rounds up to that very double) and then did not fit.
TEST(EngineJsonRecord, SixtyFourBitLimitsWrittenAsFractionsAreOutOfRange) {
  // The first value is 2^63, one above INT64_MAX, and the third is 2^64, one above UINT64_MAX.
  for (const char* text : {R"({"big": 9223372036854775808.0})", R"({"big": -9.3e18})",
                           R"({"ubig": 18446744073709551616.0})", R"({"ubig": 1e20})",
                           R"({"ubig": -1.0})"}) {
    SCOPED_TRACE(text);
    try {
      RecordFromText<remote_json_test::Wide>(text, "remote value \"wide\"");
      ADD_FAILURE() << "decoded";
    } catch (const RecordError& e) {
      EXPECT_NE(std::string(e.what()).find("number out of range"), std::string::npos) << e.what();
    }
  }
  // The accepted side of the same limits: -2^63 is exactly INT64_MIN, and 2^64 - 2048 is the
  // largest double below 2^64.
  const auto wide = RecordFromText<remote_json_test::Wide>(
      R"({"big": -9223372036854775808.0, "ubig": 18446744073709549568.0})", "wide");
  EXPECT_EQ(wide->big, INT64_MIN);
  EXPECT_EQ(wide->ubig, 18446744073709549568u);
}

TEST(EngineJsonRecord, WholeNumbersWrittenWithAPointStillDecode) {
  EXPECT_EQ(Decode(R"({"gate": {"ramSize": 2048.0}})").gate.ramSize, 2048);
}

TEST(EngineJsonRecord, WritesEveryFieldInOrderAndReadsItBack) {
  Settings s;
  s.remoteKey = "ads_data";
  // 0.1f is not exactly 0.1 and would print as 0.10000000149011612 if widened to double. The
  // expected text has 0.1, so the writer must use the short float form, and reading it must give
  // the same float.
  s.gapTime = 0.1f;
  s.gate.androidVersions = {28};
  s.gates.push_back(Gate{5, {}, true});
  const std::string text = RecordToText(s);
  EXPECT_EQ(
      text,
      R"({"remoteKey":"ads_data","adsActive":true,"gate":{"ramSize":0,"androidVersions":[28],)"
      R"("ramSizeCheck":false},"nothing":{},"gates":[{"ramSize":5,"androidVersions":[],)"
      R"("ramSizeCheck":true}],"gapTime":0.1,"title":"local"})");
  const Settings back = Decode(text);
  EXPECT_EQ(back.remoteKey, s.remoteKey);
  EXPECT_EQ(back.gapTime, s.gapTime);
  EXPECT_EQ(back.gates.size(), 1u);
  EXPECT_TRUE(back.gates[0].ramSizeCheck);
}

}  // namespace
