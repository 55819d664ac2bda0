/*
 * Returns the version and application id the build supplies as macros.
 */
#include "version.h"

namespace app {
const char* Version() { return ONESTROKE_VERSION; }
const char* AppId() { return ONESTROKE_APP_ID; }
}  // namespace app
