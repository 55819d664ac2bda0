// The headless back end's service set: one scripted implementation of every outside
// service, sharing one real-time scheduler; the ads come from the simulated ad network
// (backends/adsim), its delays on that scheduler too. Only headless runs use it (tests, the
// bot driver, the demo); the headless host binds it into its core, which advances it once per
// frame with the frame's real delta. It outlives the engine.
#pragma once

#include "backends/adsim/simulated_ad_network.h"
#include "backends/headless/analytics.h"
#include "backends/headless/audio.h"
#include "backends/headless/device.h"
#include "backends/headless/network.h"
#include "backends/headless/notifications.h"
#include "backends/headless/remote_config.h"
#include "backends/headless/scheduler.h"
#include "backends/headless/store.h"
#include "engine/host_core.h"
#include "engine/services.h"

namespace engine {

// The simulated network's clock: the scheduler, so its answers fall due on one timeline with
// every other scripted service's.
class SchedulerAdClock : public AdNetworkClock {
 public:
  explicit SchedulerAdClock(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}
  double Now() const override { return scheduler_.Now(); }
  void After(double seconds, std::function<void()> step) override {
    scheduler_.After(seconds, std::move(step));
  }

 private:
  HeadlessScheduler& scheduler_;
};

class HeadlessServices : public ServiceSet {
 public:
  HeadlessServices();
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  Services services() override;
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
  SimulatedAdNetwork ads{adClock};
  HeadlessAnalyticsPlatform analyticsPlatform{scheduler};
  HeadlessAnalyticsService analytics;
  HeadlessPushMessaging push;
  HeadlessSecondAnalytics secondAnalytics{scheduler, &ads};
  HeadlessAppStore store{scheduler};
};

}  // namespace engine
