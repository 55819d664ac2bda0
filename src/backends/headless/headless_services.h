// The headless back end's service set: one scripted implementation of every outside
// service, sharing one real-time scheduler; the ads come from the simulated ad network
// (backends/adsim), its delays on that scheduler too. Only headless runs use it (tests, the
// bot driver, the demo); the headless host binds it into its core, which advances it once per
// frame with the frame's real delta. It outlives the engine.
#pragma once

#include "backends/adsim/simulated_ad_network.h"
#include "backends/headless/headless_analytics_platform.h"
#include "backends/headless/headless_analytics_service.h"
#include "backends/headless/headless_android_bridge.h"
#include "backends/headless/headless_audio.h"
#include "backends/headless/headless_device.h"
#include "backends/headless/headless_haptics.h"
#include "backends/headless/headless_http.h"
#include "backends/headless/headless_image_loader.h"
#include "backends/headless/headless_notifications.h"
#include "backends/headless/headless_push_messaging.h"
#include "backends/headless/headless_remote_config.h"
#include "backends/headless/headless_scheduler.h"
#include "backends/headless/headless_second_analytics.h"
#include "backends/headless/headless_store.h"
#include "backends/headless/headless_url_opener.h"
#include "engine/host_core.h"
#include "engine/services.h"

namespace backends::headless {

// The simulated network's clock: the scheduler, so its answers fall due on one timeline with
// every other scripted service's.
class SchedulerAdClock : public backends::adsim::AdNetworkClock {
 public:
  explicit SchedulerAdClock(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}
  double Now() const override { return scheduler_.Now(); }
  void After(double seconds, std::function<void()> step) override {
    scheduler_.After(seconds, std::move(step));
  }

 private:
  HeadlessScheduler& scheduler_;
};

class HeadlessServices : public engine::ServiceSet {
 public:
  HeadlessServices();
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  engine::Services services() override;
  // Moves real time on: due service answers run (on this thread), then audio plays.
  void Advance(float realDelta) override;
  // The ad network's thread stops: nothing reaches the engine from it any more.
  void Shutdown() override { ads.Shutdown(); }

  // Declared in construction order: later members may use earlier ones.
  HeadlessScheduler scheduler;
  HeadlessAudioSystem audio;
  HeadlessHaptics haptics;
  HeadlessDevice device{scheduler};
  HeadlessAndroidBridge android{device};
  HeadlessHttpClient http{scheduler};
  HeadlessUrlOpener urlOpener;
  HeadlessImageLoader images{scheduler};
  HeadlessNotifications notifications{device};
  HeadlessRemoteConfig remoteConfig{scheduler};
  SchedulerAdClock adClock{scheduler};
  backends::adsim::SimulatedAdNetwork ads{adClock};
  HeadlessAnalyticsPlatform analyticsPlatform{scheduler};
  HeadlessAnalyticsService analytics;
  HeadlessPushMessaging push;
  HeadlessSecondAnalytics secondAnalytics{scheduler, &ads};
  HeadlessAppStore store{scheduler};
};

}  // namespace backends::headless
