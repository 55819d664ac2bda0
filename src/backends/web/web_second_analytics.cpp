/*
 * Turns progression, design and ad impression events into named rows with JSON parameters and adds
 * them to the page's event queue. Shared engine helpers shape the progression and impression rows,
 * while a design event brings its own name and fields; all three then pass through the same
 * conversion. Impressions are recorded only once SubscribeAdImpressions has registered its
 * listener.
 */
#include "backends/web/web_second_analytics.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/second_analytics_rows.h"

namespace backends::web {

namespace {

nlohmann::ordered_json FieldValue(const engine::DesignFieldValue& value) {
  // The explicit return type gives both branches one result type, which std::visit requires.
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
          return nullptr;
        else
          return v;
      },
      value);
}

nlohmann::ordered_json Params(const std::vector<engine::DesignField>& fields) {
  // Starting from an object makes an event without fields carry {} and not null. A repeated name
  // keeps its first place but takes the last value: a=1, b=2, a=3 gives a=3, b=2.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& field : fields) params[field.name] = FieldValue(field.value);
  return params;
}

}  // namespace

WebSecondAnalytics::WebSecondAnalytics(WebEventQueue& queue, engine::Dispatcher& dispatcher,
                                       engine::AdMediation* ads)
    : queue_(queue), dispatcher_(dispatcher), ads_(ads) {}

void WebSecondAnalytics::RequestTrackingAuthorization(
    std::function<void(engine::TrackingAuthorization)> answer) {
  // The posted task captures the callback and not this object, so it can still run after the
  // service is gone.
  dispatcher_.Post([answer = std::move(answer)] {
    if (answer) answer(engine::TrackingAuthorization::NotDetermined);
  });
}

void WebSecondAnalytics::NewProgressionEvent(engine::ProgressionStatus status,
                                             const std::string& progression) {
  const engine::SecondAnalyticsRow row = engine::ProgressionRow(status, progression);
  queue_.Add("second", row.name, Params(row.fields));
}

void WebSecondAnalytics::NewDesignEvent(const std::string& eventName,
                                        const std::vector<engine::DesignField>& fields, bool) {
  queue_.Add("second", eventName, Params(fields));
}

void WebSecondAnalytics::SubscribeAdImpressions() {
  // With no ad service the flag stays false, as nothing was registered.
  if (ads_ == nullptr || subscribed_) return;
  subscribed_ = true;
  ads_->AddImpressionListener(
      [this, guard = lifetime_.Guard()](const std::optional<engine::ImpressionData>& impression) {
        // The guard is tested first because queue_ is reached through this, which may no longer
        // exist when an impression arrives.
        if (!guard || !impression) return;
        const engine::SecondAnalyticsRow row = engine::ImpressionRow(*impression);
        queue_.Add("second", row.name, Params(row.fields));
      });
}

}  // namespace backends::web
