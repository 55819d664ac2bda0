#include "web_game.h"

#include <exception>
#include <memory>
#include <string>

#include "backends/web/local_storage_preferences.h"
#include "backends/web/web_host.h"
#include "backends/web/web_page_config.h"
#include "backends/web/web_services.h"
#include "engine/log.h"
#include "engine/outside_data.h"
#include "game_app.h"
#include "ui/toast_message.h"
#include "web_probe.h"

namespace app {

namespace {

struct WebGame {
  std::unique_ptr<backends::web::WebHost> host;
  std::unique_ptr<GameApp> game;
};

}  // namespace

std::map<std::string, std::string, std::less<>> WebPictureLabels(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "labels.json";
  constexpr engine::JsonLimits kLimits{64 * 1024, 2};
  try {
    const auto labels =
        engine::DecodeTextMap(engine::ParseJson(engine::ReadFileInside(dir, file, kLimits.maxBytes),
                                                file.string(), kLimits),
                              file.string());
    return {labels.begin(), labels.end()};
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) + "; buttons are drawn without their labels");
    return {};
  }
}

void StartWebGame(const AppOptions& options) {
  // The page lives until it is closed: the game is never torn down, except at pagehide.
  static engine::StderrLogSink log("onestroke");
  static WebGame web;
  backends::web::WebHostOptions host;
  host.drawing.pictureDir = "assets/ui";
  host.drawing.labels = WebPictureLabels(options.assetsDir / "ui");
  std::unique_ptr<engine::Preferences> prefs;
  try {
    prefs = std::make_unique<backends::web::LocalStoragePreferences>();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) + "; progress is kept for this visit only");
    prefs = std::make_unique<engine::MemoryPreferences>();
  }
  web.host = std::make_unique<backends::web::WebHost>(std::move(host), std::move(prefs));
  // The addresses come from the host's onestroke.config.json beside the page, each through the
  // address policy (a refused one is named and left out, so the constructor below accepts both).
  const backends::web::WebPageConfig config = backends::web::ReadPageConfig();
  backends::web::WebServicesOptions real;
  real.assetsDir = options.assetsDir;
  real.remoteAddress = config.remoteUrl;
  real.collectorAddress = config.collectorUrl;
  auto services =
      std::make_unique<backends::web::WebServices>(web.host->engine().dispatcher(), real);
  backends::adsim::SimulatedAdNetwork* ads = &services->ads();
  // No store in a browser: a review launch thanks the player on the canvas, as on the desktop.
  services->appStore().onReviewLaunched = [] {
    ToastMessage::Show(kWebReviewThanks, {1, 1, 1, 1}, 2.0f, 0.3f);
  };
  const engine::Services binding = services->services();
  web.host->core().Bind(std::move(services), binding);
  web.game = std::make_unique<GameApp>(web.host->core(), options);
  web.game->context().startSceneOverride.clear();
  web.game->context().windowed = true;
  web.game->context().adNetwork = ads;
  web.game->Configure();
  InstallWebProbe(web.game->context());
  web.game->Start();
  web.host->Run();
}

}  // namespace app
