// The desktop game: the composed game (GameApp) on the desktop host, in a window, until the
// player closes it. This is where the desktop is composed: the SQLite preferences store, the
// SDL host and the desktop service set, with the SDL audio bound into the set and the set
// bound into the host's core. The level editor's window is composed the same way.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app_options.h"
#include "backends/sdl/desktop_host.h"

namespace engine {
class DesktopServices;
}  // namespace engine

namespace app {

struct DesktopSetup {
  engine::DesktopHostOptions window;
  // prefs.db, events.db and remote_config.json; made when missing. Empty: nothing is kept.
  std::filesystem::path dataDir;
  std::string remoteAddress;     // empty: the embedded server in the assets answers
  std::string collectorAddress;  // empty: analytics events stay local
};

struct DesktopComposition {
  std::unique_ptr<engine::DesktopHost> host;
  engine::DesktopServices* services = nullptr;  // the one service set, owned by host->core()
};

// Opens the window and binds the desktop services. Throws std::runtime_error when no window
// can be made or the data directory or a store in it cannot be opened, std::invalid_argument
// when an address is refused.
DesktopComposition ComposeDesktop(const DesktopSetup& setup);

// The toast a review launch shows on the desktop, which has no store.
inline constexpr const char* kDesktopReviewThanks = "Thank you for rating OneStroke!";

// Runs the game in a window and returns the exit status. Save data goes to options.dataDir,
// or to the XDG data directory ($XDG_DATA_HOME/onestroke, else ~/.local/share/onestroke).
// The log goes to standard error. Throws std::runtime_error when no window can be opened.
int RunDesktopGame(const AppOptions& options);

}  // namespace app
