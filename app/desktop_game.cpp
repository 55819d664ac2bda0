#include "desktop_game.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "game_app.h"
#include "backends/desktop/desktop_services.h"
#include "backends/sdl/desktop_host.h"
#include "engine/log.h"
#include "ui/toast_message.h"

namespace app {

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
  if (engine::DesktopServices* services = host.desktopServices()) {
    // No store on a desktop: a review launch thanks the player in the window, and that is all.
    services->store().onReviewLaunched = [] {
      ToastMessage::Show(kDesktopReviewThanks, {1, 1, 1, 1}, 2.0f, 0.3f);
    };
  }
  GameApp game(host.core(), options);
  // A player starts at the catalogue's start screen; headless runs go straight into play.
  game.context().startSceneOverride.clear();
  game.Configure();
  game.Start();
  const int status = host.Run();
  engine::Log::Info("decoded assets held at exit: " + std::to_string(host.decodedAssetBytes()) +
                    " bytes");
  return status;
}

}  // namespace app
