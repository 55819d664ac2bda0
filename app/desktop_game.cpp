#include "desktop_game.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "backends/desktop/desktop_services.h"
#include "backends/desktop/icon_cache.h"
#include "backends/sdl/sdl_audio.h"
#include "engine/log.h"
#include "game_app.h"
#include "icon_image_loader.h"
#include "network/network_debug.h"
#include "save_data.h"
#include "ui/toast_message.h"

namespace app {

namespace {

// F3 shows and hides the connectivity debug panel. Runs while the host pumps events, on the
// main thread between frames.
int WatchDebugKey(void* engine, SDL_Event* event) {
  if (event->type != SDL_KEYDOWN || event->key.repeat != 0 || event->key.keysym.sym != SDLK_F3)
    return 1;
  auto& e = *static_cast<engine::Engine*>(engine);
  engine::Node* panel =
      e.FindNode(std::string(kSystemScreen) + "/" + kSystemScreen + "/NetworkDebug");
  if (auto* debug = panel ? panel->GetComponent<NetworkDebug>() : nullptr) {
    debug->Show(!debug->shown());
    engine::Log::Info(debug->shown() ? "network debug panel shown" : "network debug panel hidden");
  }
  return 1;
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
  engine::Services binding = services->services();
  try {
    engine::IconCacheOptions icons;
    icons.dir = !setup.iconDir.empty()     ? setup.iconDir
                : !setup.dataDir.empty() ? setup.dataDir / "cache" / "icons"
                                         : engine::DefaultCacheDir() / "icons";
    desktop.icons = std::make_unique<engine::IconCache>(services->http(), std::move(icons));
    desktop.images = std::make_unique<IconImageLoader>(*desktop.icons, desktop.host->sceneRenderer());
    binding.images = desktop.images.get();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) + "; promotion icons are not downloaded");
  }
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
  setup.dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  setup.remoteAddress = options.remoteUrl;
  setup.collectorAddress = options.collectorUrl;
  DesktopComposition desktop = ComposeDesktop(setup);
  engine::DesktopHost& host = *desktop.host;
  GameApp game(host.core(), options);
  // A player starts at the catalogue's start screen; headless runs go straight into play.
  game.context().startSceneOverride.clear();
  game.Configure();
  game.Start();
  SDL_AddEventWatch(WatchDebugKey, &host.engine());
  const int status = host.Run();
  SDL_DelEventWatch(WatchDebugKey, &host.engine());
  engine::Log::Info("decoded assets held at exit: " + std::to_string(host.decodedAssetBytes()) +
                    " bytes");
  return status;
}

}  // namespace app
