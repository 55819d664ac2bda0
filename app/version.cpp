#include "version.h"

namespace app {
const char* Version() { return ONESTROKE_VERSION; }
}  // namespace app
