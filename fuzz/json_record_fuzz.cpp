// The remote JSON record decoder (engine/json_record.h) on a record with every kind of field
// it supports, and on RemoteInfo. Refusals are RecordError. An accepted record must survive
// writing and reading back unchanged.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "engine/json_record.h"
#include "remote/remote_manager.h"

namespace fuzz_record {

enum class Kind : std::int32_t { None = 0, One = 1 };

// Everything holds this record three ways: directly, as list elements and as map values.
struct Inner {
  std::int32_t level = 0;
  float rate = 0.5f;
  std::vector<std::string> names;
};
ONESTROKE_RECORD(Inner, level, rate, names)

struct Everything {
  bool on = false;
  std::int8_t small = 0;
  std::uint8_t byte = 0;
  std::int32_t count = 0;
  std::uint32_t ucount = 0;
  std::int64_t big = 0;
  std::uint64_t ubig = 0;
  float ratio = 0;
  double exact = 0;
  std::string text;
  Kind kind = Kind::None;
  Inner inner;
  std::vector<Inner> list;
  std::vector<std::int32_t> numbers;
  std::optional<std::int32_t> maybe;
  std::map<std::string, Inner> byName;
};
ONESTROKE_RECORD(Everything, on, small, byte, count, ucount, big, ubig, ratio, exact, text, kind,
                 inner, list, numbers, maybe, byName)

}  // namespace fuzz_record

namespace {

using engine::RecordError;
using engine::RecordFromText;
using engine::RecordToText;

// Compares the two written texts, never the input with the output: accepted input may be spaced or
// ordered differently from what RecordToText writes. Comparing text also means T needs no equality
// operator.
template <class T>
void DecodeAndRoundTrip(std::string_view text) {
  std::shared_ptr<T> record;
  try {
    record = RecordFromText<T>(text, "remote value \"fuzz\"");
  } catch (const RecordError&) {
    // A refusal ends the test normally. Only RecordError is caught, so another exception type
    // escapes and ends the run.
    return;
  }
  // A null record without an error has nothing to write back, and the next step dereferences it.
  if (!record) return;
  const std::string written = RecordToText(*record);
  std::shared_ptr<T> again;
  try {
    again = RecordFromText<T>(written, "written record");
  } catch (const RecordError& e) {
    // Check aborts here, so the comparison below only runs after a second decode that did not
    // throw.
    fuzz::Check(false, "a written record does not read back");
  }
  fuzz::Check(again && RecordToText(*again) == written, "a record changes when read back");
}

}  // namespace

ONESTROKE_FUZZ_TARGET(json_record) {
  const std::string_view text = fuzz::Text(data, size);
  // Both types get the same bytes. A refusal by the first only leaves the helper, so RemoteInfo is
  // still tried.
  DecodeAndRoundTrip<fuzz_record::Everything>(text);
  DecodeAndRoundTrip<RemoteInfo>(text);
  return 0;
}
