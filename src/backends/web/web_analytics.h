// The first analytics service in the browser: each event, with its parameters in order, joins
// the page's event queue (web_event_queue.h). Collection starts disabled, as on the desktop:
// while it is, events are not recorded (said once).
#pragma once

#include "backends/web/web_event_queue.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::web {

class WebAnalyticsService : public engine::AnalyticsService {
 public:
  explicit WebAnalyticsService(WebEventQueue& queue) : queue_(queue) {}

  void SetCollectionEnabled(bool enabled) override { enabled_ = enabled; }
  void LogEvent(const std::string& name,
                const std::vector<engine::AnalyticsParameter>& parameters) override;
  bool collectionEnabled() const { return enabled_; }

 private:
  WebEventQueue& queue_;
  bool enabled_ = false;
  bool toldDisabled_ = false;
};

}  // namespace backends::web
