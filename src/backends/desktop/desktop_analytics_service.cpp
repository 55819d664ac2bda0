/*
 * Drops events while collection is off and otherwise copies the parameters into the store's own
 * type before queueing the row.
 */
#include "backends/desktop/desktop_analytics_service.h"

#include <utility>
#include <variant>

#include "engine/log.h"

namespace backends::desktop {

void DesktopAnalyticsService::SetCollectionEnabled(bool enabled) { enabled_ = enabled; }

void DesktopAnalyticsService::LogEvent(const std::string& name,
                                       const std::vector<engine::AnalyticsParameter>& parameters) {
  if (!enabled_) {
    // The exchange lets only the first dropped event log; the flag is not reset, so disabling
    // collection again later stays silent.
    if (!toldDisabled_.exchange(true))
      engine::Log::Info("analytics: collection is disabled; events are not recorded");
    return;
  }
  std::vector<EventParam> params;
  params.reserve(parameters.size());
  for (const auto& parameter : parameters) {
    EventParam param{parameter.name, {}};
    std::visit([&](const auto& value) { param.value = value; }, parameter.value);
    params.push_back(std::move(param));
  }
  EnqueueAnalyticsRow(store_, "first", name, params);
}

}  // namespace backends::desktop
