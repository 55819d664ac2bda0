/*
 * Keeps events in arrival order behind one mutex and passes each to the observer; the collection
 * flag is only stored and reported, so LogEvent records with it on or off.
 */
#include "backends/headless/headless_analytics_service.h"

#include <utility>

namespace backends::headless {

void HeadlessAnalyticsService::SetCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

void HeadlessAnalyticsService::LogEvent(const std::string& name,
                                        const std::vector<engine::AnalyticsParameter>& parameters) {
  // Copied under the lock and called after it, so an observer may call Events or SetObserver
  // without deadlocking on mutex_.
  Observer observer;
  {
    std::lock_guard lock(mutex_);
    events_.push_back({name, parameters});
    observer = observer_;
  }
  if (observer) observer(AnalyticsEventRecord{name, parameters});
}

void HeadlessAnalyticsService::SetObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

bool HeadlessAnalyticsService::CollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

std::vector<AnalyticsEventRecord> HeadlessAnalyticsService::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

}  // namespace backends::headless
