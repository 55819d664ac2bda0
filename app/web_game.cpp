#include "web_game.h"

#include <exception>
#include <memory>
#include <string>

#include "backends/headless/headless_services.h"
#include "backends/web/local_storage_preferences.h"
#include "backends/web/web_analytics.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_device.h"
#include "backends/web/web_event_queue.h"
#include "backends/web/web_host.h"
#include "backends/web/web_http.h"
#include "backends/web/web_image_loader.h"
#include "backends/web/web_notifications.h"
#include "backends/web/web_store.h"
#include "backends/web/web_url_opener.h"
#include "engine/log.h"
#include "engine/outside_data.h"
#include "game_app.h"
#include "ui/toast_message.h"
#include "web_probe.h"

namespace app {

namespace {

// The service set of the page: the web back end's own services (sound, HTTP, links, the
// analytics event queue, reminders, the store, the device) and, for what the page has no
// service of its own yet, the engine-only ones of the headless set, which never wait on a
// device: the simulated ad network (on the set's real-time scheduler, as in headless runs), the
// remote configuration (the bundled values), the analytics platform and the second analytics
// service, haptics, push and the Android bridge.
class WebServiceSet : public engine::ServiceSet {
 public:
  engine::Services services() override {
    engine::Services s = base.services();
    s.urlOpener = &urlOpener;
    s.audio = &audio;
    s.analytics = &analytics;
    s.http = &http;
    s.notifications = &notifications;
    s.store = &store;
    s.device = &device;
    s.images = &images;
    return s;
  }
  void Advance(float realDelta) override {
    base.Advance(realDelta);
    events.Advance(realDelta);
  }
  // Nothing to do until a scripted answer is queued or the event list is due to be written:
  // a still page then runs no frames (answers queued from elsewhere come with a dispatcher wake).
  double IdleSeconds() const override {
    return base.scheduler.PendingCount() > 0 ? 0 : events.SecondsUntilWrite();
  }
  void Shutdown() override { base.Shutdown(); }
  // A hidden tab: sound stops where it is and goes on when the tab is shown again.
  void SetAppPaused(bool paused) override {
    audio.SetAppPaused(paused);
    if (paused) events.Flush();  // a hidden page may be discarded without a quit
    base.SetAppPaused(paused);
  }

  backends::headless::HeadlessServices base;
  backends::web::WebUrlOpener urlOpener;
  backends::web::WebAudioSystem audio;
  backends::web::WebEventQueue events;
  backends::web::WebHttpClient http;
  backends::web::WebNotifications notifications;
  backends::web::WebAppStore store;
  backends::web::WebDevice device;
  backends::web::WebImageLoader images;
  backends::web::WebAnalyticsService analytics{events};
};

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
  auto services = std::make_unique<WebServiceSet>();
  backends::adsim::SimulatedAdNetwork* ads = &services->base.ads;
  // No store in a browser: a review launch thanks the player on the canvas, as on the desktop.
  services->store.onReviewLaunched = [] {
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
