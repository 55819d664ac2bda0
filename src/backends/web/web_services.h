// The page's service set, one web implementation of every outside service: Web Audio, HTTP by
// fetch, links in a new tab, pictures fetched and decoded by the browser, the device, remote
// configuration by fetch (or the bundle's embedded server), the analytics platform and both
// analytics services over the page's event queue in localStorage (exported to a collector when
// one is configured), the simulated ad network (backends/adsim) on a clock this set steps each
// frame, haptics by navigator.vibrate, and stand-ins that say once they are not available for
// what a page lacks (push, the Android bridge, notifications, the store). The web host's core
// advances it once per frame; everything runs on the page's one thread.
//
// Lifetime: the engine exists before the set (it takes the engine's dispatcher) and goes before
// it; Shutdown stops the ad network, the export and the analytics platform's waiting checks, so
// nothing reaches the engine after it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backends/adsim/simulated_ad_network.h"
#include "backends/web/web_analytics.h"
#include "backends/web/web_analytics_platform.h"
#include "backends/web/web_android_bridge.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_device.h"
#include "backends/web/web_event_export.h"
#include "backends/web/web_event_queue.h"
#include "backends/web/web_haptics.h"
#include "backends/web/web_http.h"
#include "backends/web/web_image_loader.h"
#include "backends/web/web_notifications.h"
#include "backends/web/web_push_messaging.h"
#include "backends/web/web_remote_config.h"
#include "backends/web/web_second_analytics.h"
#include "backends/web/web_store.h"
#include "backends/web/web_url_opener.h"
#include "engine/dispatcher.h"
#include "engine/host_core.h"
#include "engine/services.h"

namespace backends::web {

struct WebServicesOptions {
  std::filesystem::path assetsDir;  // the embedded remote server is <assetsDir>/remote_server.json
  std::string remoteAddress;        // empty: the embedded server answers
  std::string collectorAddress;     // empty: events stay in the page
  WebEventQueueOptions events;
  WebEventExportOptions exporter;  // its address is collectorAddress
};

class WebServices : public engine::ServiceSet {
 public:
  // Throws std::invalid_argument when an address is refused.
  WebServices(engine::Dispatcher& dispatcher, WebServicesOptions options);
  ~WebServices() override;
  WebServices(const WebServices&) = delete;
  WebServices& operator=(const WebServices&) = delete;

  engine::Services services() override;
  // The ad network's clock, the event queue's writes and the export move on.
  void Advance(float realDelta) override;
  // The earliest of the ad network's next step, the queue's next write and the next export;
  // answers of fetches and of the dispatcher wake the host by themselves.
  double IdleSeconds() const override;
  void Shutdown() override;  // idempotent; the destructor runs it too
  // A hidden tab: sound stops where it is (and goes on when shown again), and the event queue is
  // written, since a hidden page may be discarded without a quit.
  void SetAppPaused(bool paused) override;

  backends::adsim::SimulatedAdNetwork& ads() { return ads_; }
  WebAppStore& appStore() { return store_; }
  WebEventQueue& events() { return events_; }
  WebEventExporter* exporter() { return exporter_.get(); }
  WebRemoteConfig& remoteConfig() { return *remote_; }

 private:
  // Declared in construction order: later members use earlier ones, and are gone first.
  WebAudioSystem audio_;
  WebHaptics haptics_;
  WebDevice device_;
  WebAndroidBridge android_;
  WebUrlOpener urlOpener_;
  WebImageLoader images_;
  WebNotifications notifications_;
  WebPushMessaging push_;
  WebAppStore store_;
  WebHttpClient http_;
  backends::adsim::SteppedAdClock adClock_;
  backends::adsim::SimulatedAdNetwork ads_{adClock_};
  WebEventQueue events_;
  WebAnalyticsService analytics_{events_};
  std::unique_ptr<WebSecondAnalytics> second_;
  std::unique_ptr<WebAnalyticsPlatform> platform_;
  std::unique_ptr<WebRemoteConfig> remote_;
  std::unique_ptr<WebEventExporter> exporter_;
};

}  // namespace backends::web
