#pragma once

namespace app {
// The program's version, as built.
const char* Version();
}  // namespace app
