// The second analytics service in the browser, as on the desktop: its events join the page's
// event queue (web_event_queue.h) as service "second":
// - a progression event: name "progression:start", "progression:complete" or
//   "progression:fail", one "progression" text parameter;
// - a design event: its event name and its custom fields in order (a field without a value is
//   null); there are no global fields, so the merge flag changes nothing and is not kept;
// - after SubscribeAdImpressions, each impression the ad-mediation service reports: name
//   "ad_revenue", "ad_network", "ad_unit", "instance_name" and "revenue", "lifetime_revenue"
//   (when reported).
// There is no tracking prompt in a page: the answer is NotDetermined (nobody was asked), given
// through the dispatcher.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/web/web_event_queue.h"
#include "engine/dispatcher.h"
#include "engine/lifetime.h"
#include "engine/services/ad_mediation_service.h"
#include "engine/services/second_analytics_service.h"

namespace backends::web {

class WebSecondAnalytics : public engine::SecondAnalyticsService {
 public:
  // `ads` null: SubscribeAdImpressions listens nowhere.
  WebSecondAnalytics(WebEventQueue& queue, engine::Dispatcher& dispatcher,
                     engine::AdMediation* ads);

  void Initialize() override { initialized_ = true; }
  void RequestTrackingAuthorization(
      std::function<void(engine::TrackingAuthorization)> answer) override;
  void NewProgressionEvent(engine::ProgressionStatus status,
                           const std::string& progression) override;
  void NewDesignEvent(const std::string& eventName, const std::vector<engine::DesignField>& fields,
                      bool mergeFields) override;
  void SubscribeAdImpressions() override;  // once; later calls add nothing

  bool initialized() const { return initialized_; }

 private:
  WebEventQueue& queue_;
  engine::Dispatcher& dispatcher_;
  engine::AdMediation* ads_;
  bool initialized_ = false;
  bool subscribed_ = false;
  engine::Lifetime lifetime_;  // the impression listener outlives this object in the network
};

}  // namespace backends::web
