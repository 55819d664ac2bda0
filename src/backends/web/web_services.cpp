/*
 * Builds the page's services, hands them to the engine as pointers and moves the timed ones on.
 * The ad clock, the event queue and the optional exporter receive the same frame time, and
 * IdleSeconds asks the same three when they are next due. This set keeps ownership, so the
 * pointers from services() must not outlive it.
 */
#include "backends/web/web_services.h"

#include <algorithm>

namespace backends::web {

WebServices::WebServices(engine::Dispatcher& dispatcher, WebServicesOptions options)
    : events_(std::move(options.events)) {
  second_ = std::make_unique<WebSecondAnalytics>(events_, dispatcher, &ads_);
  platform_ = std::make_unique<WebAnalyticsPlatform>(dispatcher);
  WebRemoteConfigOptions remote;
  remote.address = options.remoteAddress;
  remote.embeddedFile = options.assetsDir / "remote_server.json";
  remote_ = std::make_unique<WebRemoteConfig>(dispatcher, &http_, std::move(remote));
  if (!options.collectorAddress.empty()) {
    // This replaces any address already in the exporter options. Without a collector exporter_
    // stays null, hence the tests before each use.
    options.exporter.address = options.collectorAddress;
    exporter_ = std::make_unique<WebEventExporter>(events_, std::move(options.exporter));
  }
}

WebServices::~WebServices() { Shutdown(); }

// An explicit call is followed by another from the destructor, so each step here has to accept
// being repeated.
void WebServices::Shutdown() {
  ads_.Shutdown();
  if (exporter_) exporter_->Shutdown();
  platform_->Shutdown();
}

engine::Services WebServices::services() {
  engine::Services s;
  s.audio = &audio_;
  s.haptics = &haptics_;
  s.device = &device_;
  s.android = &android_;
  s.urlOpener = &urlOpener_;
  s.images = &images_;
  s.notifications = &notifications_;
  s.push = &push_;
  s.ads = &ads_;
  s.store = &store_;
  s.http = &http_;
  s.remoteConfig = remote_.get();
  s.analyticsPlatform = platform_.get();
  s.analytics = &analytics_;
  s.secondAnalytics = second_.get();
  return s;
}

void WebServices::Advance(float realDelta) {
  adClock_.Advance(realDelta);
  events_.Advance(realDelta);
  if (exporter_) exporter_->Advance(realDelta);
}

double WebServices::IdleSeconds() const {
  // With 5 seconds for ads, 2 for the queue and 0.5 for the exporter the answer is 0.5; without an
  // exporter it is 2.
  double idle = std::min(adClock_.SecondsUntilDue(), events_.SecondsUntilWrite());
  if (exporter_) idle = std::min(idle, exporter_->SecondsUntilDue());
  return idle;
}

void WebServices::SetAppPaused(bool paused) {
  audio_.SetAppPaused(paused);
  if (paused) events_.Flush();
}

}  // namespace backends::web
