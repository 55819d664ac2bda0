// The desktop game: the composed game (GameApp) on the desktop host, in a window, until the
// player closes it. This is where the desktop is composed: the SQLite preferences store, the
// SDL host and the desktop service set, with the SDL audio bound into the set and the set
// bound into the host's core. The level editor's window is composed the same way.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app_options.h"
#include "backends/desktop/icon_cache.h"
#include "backends/sdl/desktop_host.h"
#include "icon_image_loader.h"

namespace backends::desktop {
class DesktopServices;
}  // namespace backends::desktop

namespace app {

struct DesktopSetup {
  backends::sdl::DesktopHostOptions window;
  // prefs.db, events.db and remote_config.json; made when missing. Empty: nothing is kept.
  std::filesystem::path dataDir;
  std::string remoteAddress;     // empty: the embedded server in the assets answers
  std::string collectorAddress;  // empty: analytics events stay local
  // Promotion icons; empty: <dataDir>/cache/icons with a data directory, else the XDG cache
  // directory ($XDG_CACHE_HOME/onestroke/icons, else ~/.cache/onestroke/icons).
  std::filesystem::path iconDir;
};

struct DesktopComposition {
  // Before the host, so they outlive the engine that calls them: promotion icons fetched and
  // kept by the icon cache, decoded by the host's renderer. Null when no cache can be made.
  std::unique_ptr<backends::desktop::IconCache> icons;
  std::unique_ptr<IconImageLoader> images;
  std::unique_ptr<backends::sdl::DesktopHost> host;
  backends::desktop::DesktopServices* services =
      nullptr;  // the one service set, owned by host->core()

  DesktopComposition() = default;
  DesktopComposition(DesktopComposition&&) = default;
  DesktopComposition& operator=(DesktopComposition&&) = default;
  // The icon cache's disk thread hands its answers to the host's dispatcher: it stops first.
  ~DesktopComposition() {
    if (icons) icons->Close();
  }
};

// Opens the window and binds the desktop services, with the icon loader in place of the
// set's picture-download stand-in. Throws std::runtime_error when no window
// can be made or the data directory or a store in it cannot be opened, std::invalid_argument
// when an address is refused.
DesktopComposition ComposeDesktop(const DesktopSetup& setup);

// The toast a review launch shows on the desktop, which has no store.
inline constexpr const char* kDesktopReviewThanks = "Thank you for rating OneStroke!";

// Runs the game in a window and returns the exit status. Save data goes to options.dataDir,
// or to the XDG data directory ($XDG_DATA_HOME/onestroke, else ~/.local/share/onestroke).
// The log goes to standard error. Throws DataFolderInUse when another copy of the game runs on
// the data folder (before any file there is opened), backends::sqlite::PreferencesOpenError when
// the preferences store refuses to open, std::runtime_error when no window can be opened.
int RunDesktopGame(const AppOptions& options);

}  // namespace app
