/*
 * Turns JSON text into a parsed value under size and depth limits, and supplies the helpers that
 * word errors and convert floats.
 */
#include "remote/json_record.h"

#include <charconv>
#include <cstdlib>

namespace record_json_detail {

// An empty path means the record itself, so the reason stands alone without a key.
void Fail(const std::string& path, const std::string& reason) {
  if (path.empty()) throw RecordError(reason);
  throw RecordError("key \"" + path + "\": " + reason);
}

std::string KindOf(const RecordJson& j) {
  switch (j.type()) {
    case RecordJson::value_t::null:
      return "null";
    case RecordJson::value_t::object:
      return "an object";
    case RecordJson::value_t::array:
      return "a list";
    case RecordJson::value_t::string:
      return "text";
    case RecordJson::value_t::boolean:
      return "true or false";
    case RecordJson::value_t::number_integer:
    case RecordJson::value_t::number_unsigned:
    case RecordJson::value_t::number_float:
      return "a number";
    default:
      return "an unusable value";
  }
}

// Builds the dotted path for errors: "" and "value" give "value", "info" and "value" give
// "info.value".
std::string Join(const std::string& path, const char* key) {
  return path.empty() ? std::string(key) : path + "." + key;
}

// A plain cast turns 0.1f into 0.10000000149011612. Going through the shortest text that reads
// back as the same float gives 0.1 instead. Infinities and NaN skip the text.
double ShortestDouble(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buffer[64];
  // std::to_chars writes no terminator, which strtod needs, hence the zero stored at its end.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

}  // namespace record_json_detail

RecordJson ParseRecordText(std::string_view text, std::string_view where) {
  if (text.size() > kRecordTextMaxBytes)
    throw RecordError(std::string(where) + ": longer than " + std::to_string(kRecordTextMaxBytes) +
                      " bytes");
  try {
    // Throwing from the callback stops the parse at the first value that is too deep; returning
    // true keeps the value.
    return RecordJson::parse(text, [](int depth, RecordJson::parse_event_t, RecordJson&) {
      if (depth > kRecordTextMaxDepth) throw RecordError("nested more than 64 levels deep");
      return true;
    });
  } catch (const RecordError& e) {
    throw RecordError(std::string(where) + ": " + e.what());
  } catch (const nlohmann::json::exception& e) {
    throw RecordError(std::string(where) + ": not valid JSON: " + e.what());
  }
}
