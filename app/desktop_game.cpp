#include "desktop_game.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "backends/desktop/desktop_services.h"
#include "backends/desktop/icon_cache.h"
#include "backends/sdl/desktop_host.h"
#include "desktop_image_loader.h"
#include "engine/log.h"
#include "game_app.h"
#include "network/network_debug.h"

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

int RunDesktopGame(const AppOptions& options) {
  engine::StderrLogSink log("onestroke");
  engine::DesktopHostOptions window;
  window.windowWidth = options.windowWidth;
  window.windowHeight = options.windowHeight;
  window.dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  window.assetsDir = options.assetsDir;
  window.fontFile = options.fontFile;
  window.remoteAddress = options.remoteUrl;
  window.collectorAddress = options.collectorUrl;
  engine::DesktopHost host(window);

  // Icons: fetched and kept by the icon cache, decoded by the renderer. With --data-dir the
  // cache moves along with the save data.
  std::unique_ptr<engine::IconCache> icons;
  std::unique_ptr<DesktopImageLoader> images;
  if (engine::HttpClient* http = host.engine().services().http) {
    try {
      engine::IconCacheOptions cache;
      cache.dir = options.dataDir.empty() ? engine::DefaultCacheDir() / "icons"
                                          : options.dataDir / "cache" / "icons";
      icons = std::make_unique<engine::IconCache>(*http, cache);
      images = std::make_unique<DesktopImageLoader>(*icons, host.sceneRenderer());
      host.engine().services().images = images.get();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(e.what()) + "; promotion icons are not downloaded");
    }
  }

  GameApp game(host.core(), options);
  // A player starts at the catalogue's start screen; headless runs go straight into play.
  game.context().startSceneOverride.clear();
  game.Configure();
  game.Start();
  SDL_AddEventWatch(WatchDebugKey, &host.engine());
  const int status = host.Run();
  SDL_DelEventWatch(WatchDebugKey, &host.engine());
  if (host.engine().services().images == images.get()) host.engine().services().images = nullptr;
  engine::Log::Info("decoded assets held at exit: " + std::to_string(host.decodedAssetBytes()) +
                    " bytes");
  return status;
}

}  // namespace app
