#include "backends/desktop/desktop_second_analytics.h"

#include <optional>
#include <string>
#include <utility>

namespace backends::desktop {

namespace {

std::string ProgressionName(engine::ProgressionStatus status) {
  return engine::AsciiLower(engine::EnumName(status));  // "complete"
}

}  // namespace

struct DesktopSecondAnalytics::Sink {
  EventStore* store;
};

DesktopSecondAnalytics::DesktopSecondAnalytics(EventStore* store, engine::Dispatcher& dispatcher,
                                               engine::AdMediation* ads)
    : sink_(std::make_shared<Sink>(Sink{store})), dispatcher_(dispatcher), ads_(ads) {}

void DesktopSecondAnalytics::Initialize() { initialized_ = true; }

void DesktopSecondAnalytics::RequestTrackingAuthorization(
    std::function<void(engine::TrackingAuthorization)> answer) {
  dispatcher_.Post([answer = std::move(answer)] {
    if (answer) answer(engine::TrackingAuthorization::NotDetermined);
  });
}

void DesktopSecondAnalytics::NewProgressionEvent(engine::ProgressionStatus status,
                                                 const std::string& progression) {
  EnqueueAnalyticsRow(sink_->store, "second", "progression:" + ProgressionName(status),
                      {{"progression", progression}});
}

void DesktopSecondAnalytics::NewDesignEvent(const std::string& eventName,
                                            const std::vector<engine::DesignField>& fields, bool) {
  std::vector<EventParam> params;
  params.reserve(fields.size());
  for (const auto& field : fields) params.push_back({field.name, field.value});
  EnqueueAnalyticsRow(sink_->store, "second", eventName, params);
}

void DesktopSecondAnalytics::SubscribeAdImpressions() {
  if (ads_ == nullptr || subscribed_) return;
  subscribed_ = true;
  ads_->AddImpressionListener(
      [weak = std::weak_ptr<Sink>(sink_)](const std::optional<engine::ImpressionData>& impression) {
        auto sink = weak.lock();
        if (!sink || !impression) return;
        std::vector<EventParam> params{{"ad_network", impression->adNetwork},
                                       {"ad_unit", impression->adUnit},
                                       {"instance_name", impression->instanceName}};
        if (impression->revenue) params.push_back({"revenue", *impression->revenue});
        if (impression->lifetimeRevenue)
          params.push_back({"lifetime_revenue", *impression->lifetimeRevenue});
        EnqueueAnalyticsRow(sink->store, "second", "ad_revenue", params);
      });
}

}  // namespace backends::desktop
