// The second analytics service on the desktop: writes rows to the local event store
// (event_store.h), service "second":
// - a progression event: name "progression:start", "progression:complete" or
//   "progression:fail", one "progression" text parameter;
// - a design event: its event name, its custom fields with their kinds (a field without a value
//   is kind "none"); there are no global fields on the desktop, so the merge flag changes
//   nothing and is not stored;
// - after SubscribeAdImpressions, each impression the ad-mediation service reports: name
//   "ad_revenue", "ad_network", "ad_unit", "instance_name" (text) and "revenue",
//   "lifetime_revenue" (double, when reported).
// A row the store refuses is logged, never failed to the caller.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/desktop/event_store.h"
#include "engine/dispatcher.h"
#include "engine/services/ad_mediation_service.h"
#include "engine/services/second_analytics_service.h"

namespace backends::desktop {

class DesktopSecondAnalytics : public engine::SecondAnalyticsService {
 public:
  // `store` null: nothing is kept. `ads` null: SubscribeAdImpressions listens nowhere.
  DesktopSecondAnalytics(EventStore* store, engine::Dispatcher& dispatcher,
                         engine::AdMediation* ads);

  void Initialize() override;
  // There is no tracking prompt on the desktop: the answer is NotDetermined (nobody was
  // asked), delivered through the dispatcher.
  void RequestTrackingAuthorization(
      std::function<void(engine::TrackingAuthorization)> answer) override;
  void NewProgressionEvent(engine::ProgressionStatus status,
                           const std::string& progression) override;
  void NewDesignEvent(const std::string& eventName, const std::vector<engine::DesignField>& fields,
                      bool mergeFields) override;
  void SubscribeAdImpressions() override;  // once; later calls add nothing

  bool Initialized() const { return initialized_; }

 private:
  struct Sink;  // outlives this object inside the ad-mediation service's listener
  std::shared_ptr<Sink> sink_;
  engine::Dispatcher& dispatcher_;
  engine::AdMediation* ads_;
  std::atomic<bool> initialized_{false};
  bool subscribed_ = false;
};

}  // namespace backends::desktop
