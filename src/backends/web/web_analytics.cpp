/*
 * Turns each logged event into an ordered JSON object and adds it to the shared queue, or drops it
 * while collection is off.
 */
#include "backends/web/web_analytics.h"

#include <variant>

#include "engine/log.h"

namespace backends::web {

void WebAnalyticsService::LogEvent(const std::string& name,
                                   const std::vector<engine::AnalyticsParameter>& parameters) {
  if (!enabled_) {
    if (!toldDisabled_)
      engine::Log::Info("analytics: collection is disabled; events are not recorded");
    // Nothing clears this flag, so switching collection on and off again does not repeat the
    // message.
    toldDisabled_ = true;
    return;
  }
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& p : parameters)
    std::visit([&](const auto& value) { params[p.name] = value; }, p.value);
  queue_.Add("first", name, std::move(params));
}

}  // namespace backends::web
