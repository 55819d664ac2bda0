#include "desktop_game.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "backends/desktop/desktop_services.h"
#include "backends/sdl/sdl_audio.h"
#include "engine/log.h"
#include "game_app.h"
#include "save_data.h"
#include "ui/toast_message.h"

namespace app {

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
  const int status = host.Run();
  engine::Log::Info("decoded assets held at exit: " + std::to_string(host.decodedAssetBytes()) +
                    " bytes");
  return status;
}

}  // namespace app
