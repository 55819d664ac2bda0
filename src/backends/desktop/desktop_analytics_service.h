// The first analytics service on the desktop: writes what it receives to the local event
// store (event_store.h) as rows ("first", the event name, its parameters as given: "text",
// "int64", "double"); nothing is written while collection is disabled (the default, until
// the app enables it). A row the store refuses is logged, never failed to the caller.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "backends/desktop/event_store.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::desktop {

class DesktopAnalyticsService : public engine::AnalyticsService {
 public:
  explicit DesktopAnalyticsService(EventStore* store) : store_(store) {}  // null: no store

  void SetCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name,
                const std::vector<engine::AnalyticsParameter>& parameters) override;
  bool CollectionEnabled() const { return enabled_; }

 private:
  EventStore* store_;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> toldDisabled_{false};
};

}  // namespace backends::desktop
