/*
 * Turns progression steps, design events and ad impressions into named rows with parameters and
 * queues them in the event store under one service name. Direct calls reach the store through the
 * shared sink, while the impression listener holds that sink only weakly, so it can outlast this
 * object.
 */
#include "backends/desktop/desktop_second_analytics.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/second_analytics_rows.h"

namespace backends::desktop {

namespace {

std::vector<EventParam> Params(const std::vector<engine::DesignField>& fields) {
  std::vector<EventParam> params;
  params.reserve(fields.size());
  for (const auto& field : fields) params.push_back({field.name, field.value});
  return params;
}

}  // namespace

// This object holds the lasting reference. Once it is destroyed, a listener still registered with
// the ad service finds no sink and does nothing.
struct DesktopSecondAnalytics::Sink {
  EventStore* store;
};

DesktopSecondAnalytics::DesktopSecondAnalytics(EventStore* store, engine::Dispatcher& dispatcher,
                                               engine::AdMediation* ads)
    : sink_(std::make_shared<Sink>(Sink{store})), dispatcher_(dispatcher), ads_(ads) {}

void DesktopSecondAnalytics::Initialize() { initialized_ = true; }

void DesktopSecondAnalytics::RequestTrackingAuthorization(
    std::function<void(engine::TrackingAuthorization)> answer) {
  // Posted rather than called here, so the caller never gets its answer before this method
  // returns.
  dispatcher_.Post([answer = std::move(answer)] {
    if (answer) answer(engine::TrackingAuthorization::NotDetermined);
  });
}

void DesktopSecondAnalytics::NewProgressionEvent(engine::ProgressionStatus status,
                                                 const std::string& progression) {
  const engine::SecondAnalyticsRow row = engine::ProgressionRow(status, progression);
  EnqueueAnalyticsRow(sink_->store, "second", row.name, Params(row.fields));
}

void DesktopSecondAnalytics::NewDesignEvent(const std::string& eventName,
                                            const std::vector<engine::DesignField>& fields, bool) {
  EnqueueAnalyticsRow(sink_->store, "second", eventName, Params(fields));
}

void DesktopSecondAnalytics::SubscribeAdImpressions() {
  // The flag is set only when there is an ad service. A second registration would store each
  // impression twice.
  if (ads_ == nullptr || subscribed_) return;
  subscribed_ = true;
  ads_->AddImpressionListener(
      [weak = std::weak_ptr<Sink>(sink_)](const std::optional<engine::ImpressionData>& impression) {
        // The locked pointer keeps the sink alive until the row is queued.
        auto sink = weak.lock();
        if (!sink || !impression) return;
        const engine::SecondAnalyticsRow row = engine::ImpressionRow(*impression);
        EnqueueAnalyticsRow(sink->store, "second", row.name, Params(row.fields));
      });
}

}  // namespace backends::desktop
