/*
 * Hands the engine pointers to the scripted services and moves their time on. The pointers lead
 * into this object, so they are valid only while it lives.
 */
#include "backends/headless/headless_services.h"

namespace backends::headless {

HeadlessServices::HeadlessServices() = default;

engine::Services HeadlessServices::services() {
  engine::Services s;
  s.audio = &audio;
  s.haptics = &haptics;
  s.device = &device;
  s.android = &android;
  s.http = &http;
  s.urlOpener = &urlOpener;
  s.images = &images;
  s.notifications = &notifications;
  s.remoteConfig = &remoteConfig;
  s.analyticsPlatform = &analyticsPlatform;
  s.analytics = &analytics;
  s.push = &push;
  s.secondAnalytics = &secondAnalytics;
  s.ads = &ads;
  s.store = &store;
  return s;
}

void HeadlessServices::Advance(float realDelta) {
  // Scheduler steps run before audio moves on, so whatever they change in audio is in place for
  // the same delta.
  scheduler.Advance(realDelta);
  audio.Advance(realDelta);
}

}  // namespace backends::headless
