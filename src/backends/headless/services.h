// The headless back end's service set: one scripted implementation of every outside
// service, sharing one real-time scheduler. The composition root keeps it alive for longer
// than the engine and calls Advance once per frame with the frame's real delta.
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
#include "engine/services.h"

namespace engine {

class HeadlessServices {
 public:
  HeadlessServices();
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  Services services();
  // Moves real time on: due service answers run (on this thread), then audio plays.
  void Advance(float realDelta);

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
