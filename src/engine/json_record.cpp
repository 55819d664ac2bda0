/*
 * Builds record errors and widens floats through their shortest decimal text.
 */
#include "engine/json_record.h"

#include <cstdlib>

#include "engine/number_text.h"

namespace engine::record_json_detail {

void Fail(const std::string& path, const std::string& reason) {
  // An empty path means the document's root, which has no key to name.
  if (path.empty()) throw RecordError(reason);
  throw RecordError("key \"" + path + "\": " + reason);
}

double ShortestDouble(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  return std::strtod(ShortestText(value).c_str(), nullptr);
}

}  // namespace engine::record_json_detail

