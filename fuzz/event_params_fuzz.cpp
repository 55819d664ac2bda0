// The event store's params column (backends/desktop/event_store.h): text from a database file
// that anyone may edit. Refusals are std::runtime_error. A decoded list must encode and decode
// back to itself.
#include <stdexcept>

#include "fuzz_target.h"
#include "backends/desktop/event_store.h"

ONESTROKE_FUZZ_TARGET(event_params) {
  std::vector<backends::desktop::EventParam> params;
  try {
    params = backends::desktop::DecodeEventParams(fuzz::Text(data, size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  const std::string encoded = backends::desktop::EncodeEventParams(params);
  std::vector<backends::desktop::EventParam> again;
  try {
    again = backends::desktop::DecodeEventParams(encoded);
  } catch (const std::runtime_error&) {
    fuzz::Check(false, "encoded params do not decode");
  }
  fuzz::Check(again == params, "params change when written and read back");
  return 0;
}
