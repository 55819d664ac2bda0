// What the page's tests read of the game while it runs (window.onestroke.state() in the page):
// the loaded screens, the clocks, whether the app is paused, the buttons a player would press and
// the level's markers in display pixels (origin top left, as drawn), the level, and the toasts
// shown so far. Read-only: the tests play through the page's real mouse and touch events.
#pragma once

#include <string>

#include "app_module.h"

namespace app {

// Starts recording toasts; the context must outlive the page.
void InstallWebProbe(AppContext& context);

// The state as one JSON text.
std::string WebProbeState();

}  // namespace app
