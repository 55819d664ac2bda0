// The desktop game: the composed game (GameApp) on the desktop host, in a window, until the
// player closes it.
#pragma once

#include "app_options.h"

namespace app {

// The toast a review launch shows on the desktop, which has no store.
inline constexpr const char* kDesktopReviewThanks = "Thank you for rating OneStroke!";

// Runs the game in a window and returns the exit status. Save data goes to options.dataDir,
// or to the XDG data directory ($XDG_DATA_HOME/onestroke, else ~/.local/share/onestroke).
// The log goes to standard error. Throws std::runtime_error when no window can be opened.
int RunDesktopGame(const AppOptions& options);

}  // namespace app
