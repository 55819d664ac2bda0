#include "desktop_game.h"

#include <SDL.h>
#include <fcntl.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/desktop/desktop_services.h"
#include "backends/sdl/pointer_feed.h"
#include "backends/sdl/sdl_audio.h"
#include "engine/log.h"
#include "game_app.h"
#include "save_data.h"
#include "ui/toast_message.h"

namespace app {

namespace {

// Hidden settings for benchmarks and QA runs, read from the environment:
//   ONESTROKE_REDRAW_EVERY_FRAME=1  the old loop, a frame drawn and presented at the frame
//                                   rate whatever happens (the idle benchmark's peer);
//   ONESTROKE_POINTER_FD=N          pointer actions read from descriptor N
//                                   (backends/sdl/pointer_feed.h).
bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string_view(value) == "1";
}

int PointerFeedDescriptor() {
  const char* value = std::getenv("ONESTROKE_POINTER_FD");
  if (!value || !*value) return -1;
  int fd = -1;
  const std::string_view text(value);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (ec != std::errc() || end != text.data() + text.size() || fd < 0 || fcntl(fd, F_GETFD) < 0) {
    engine::Log::Error("ONESTROKE_POINTER_FD=\"" + std::string(text.substr(0, 20)) +
                       "\" is not an open descriptor; no pointer feed");
    return -1;
  }
  return fd;
}

}  // namespace

DesktopComposition ComposeDesktop(const DesktopSetup& setup) {
  DesktopComposition desktop;
  desktop.host =
      std::make_unique<engine::DesktopHost>(setup.window, OpenPreferences(setup.dataDir));
  engine::DesktopServicesOptions real;
  real.remoteAddress = setup.remoteAddress;
  real.collectorAddress = setup.collectorAddress;
  auto services = std::make_unique<engine::DesktopServices>(
      setup.dataDir, setup.window.assetsDir, desktop.host->engine().dispatcher(), real);
  services->SetAudio(desktop.host->audio());
  // No store on a desktop: a review launch thanks the player in the window, and that is all.
  services->appStore().onReviewLaunched = [] {
    ToastMessage::Show(kDesktopReviewThanks, {1, 1, 1, 1}, 2.0f, 0.3f);
  };
  desktop.services = services.get();
  const engine::Services binding = services->services();
  desktop.host->core().Bind(std::move(services), binding);
  return desktop;
}

int RunDesktopGame(const AppOptions& options) {
  engine::StderrLogSink log("onestroke");
  DesktopSetup setup;
  setup.window.windowWidth = options.windowWidth;
  setup.window.windowHeight = options.windowHeight;
  setup.window.assetsDir = options.assetsDir;
  setup.window.fontFile = options.fontFile;
  setup.window.redrawEveryFrame = EnvironmentFlag("ONESTROKE_REDRAW_EVERY_FRAME");
  setup.dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  setup.remoteAddress = options.remoteUrl;
  setup.collectorAddress = options.collectorUrl;
  DesktopComposition desktop = ComposeDesktop(setup);
  engine::DesktopHost& host = *desktop.host;
  GameApp game(host.core(), options);
  // A player starts at the catalogue's start screen; headless runs go straight into play.
  game.context().startSceneOverride.clear();
  game.context().windowed = true;
  game.Configure();
  // Ad revenue goes to the second analytics service from the ad network the game is bound to.
  desktop.services->secondAnalytics().SetAdSource(game.context().engine().services().ads);
  game.Start();
  std::unique_ptr<engine::PointerFeed> feed;
  if (const int fd = PointerFeedDescriptor(); fd >= 0)
    feed = std::make_unique<engine::PointerFeed>(fd, SDL_GetWindowID(host.window()));
  const int status = host.Run();
  feed.reset();
  engine::Log::Info("decoded assets held at exit: " + std::to_string(host.decodedAssetBytes()) +
                    " bytes");
  return status;
}

}  // namespace app
