/*
 * Builds decode errors that name the key, and widens floats without stray digits.
 */
#include "engine/json_record.h"

#include <charconv>
#include <cstdlib>

namespace engine::record_json_detail {

void Fail(const std::string& path, const std::string& reason) {
  if (path.empty()) throw RecordError(reason);
  throw RecordError("key \"" + path + "\": " + reason);
}

// Reparses the float's shortest round-trip text as a double; that text is far below 64 characters,
// leaving room for the terminator.
double ShortestDouble(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

}  // namespace engine::record_json_detail

