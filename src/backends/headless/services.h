// The headless back end's service set: one scripted implementation of every outside
// service, sharing one real-time scheduler. Only headless runs use it (tests, the bot
// driver, the demo); the headless host binds it into its core, which advances it once per
// frame with the frame's real delta. It outlives the engine.
#pragma once

#include "backends/headless/ad_mediation.h"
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

class HeadlessServices : public ServiceSet {
 public:
  HeadlessServices();
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  Services services() override;
  // Moves real time on: due service answers run (on this thread), then audio plays.
  void Advance(float realDelta) override;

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
  HeadlessAdMediation ads{scheduler};
  HeadlessAnalyticsPlatform analyticsPlatform{scheduler};
  HeadlessAnalyticsService analytics;
  HeadlessPushMessaging push;
  HeadlessSecondAnalytics secondAnalytics{scheduler, &ads};
  HeadlessAppStore store{scheduler};
};

}  // namespace engine
