// The desktop remote config's server document (backends/desktop/desktop_remote_config.h):
// text from a server. Refusals are std::runtime_error.
#include <stdexcept>

#include "fuzz_target.h"
#include "backends/desktop/desktop_remote_config.h"

ONESTROKE_FUZZ_TARGET(remote_document) {
  try {
    (void)backends::desktop::DesktopRemoteConfig::ParseDocument(fuzz::Text(data, size), 64 * 1024);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
