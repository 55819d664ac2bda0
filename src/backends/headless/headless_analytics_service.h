// The headless first analytics service: every event is recorded, with its parameters.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/analytics_platform_service.h"

namespace backends::headless {

struct AnalyticsEventRecord {
  std::string name;
  std::vector<engine::AnalyticsParameter> parameters;
};

class HeadlessAnalyticsService : public engine::AnalyticsService {
 public:
  void SetCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name,
                const std::vector<engine::AnalyticsParameter>& parameters) override;

  bool CollectionEnabled() const;
  std::vector<AnalyticsEventRecord> Events() const;

  // Called with every event once it is recorded, on the logging thread, outside the lock (for
  // tools that stream what the service receives). Null: none.
  using Observer = std::function<void(const AnalyticsEventRecord&)>;
  void SetObserver(Observer observer);

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  std::vector<AnalyticsEventRecord> events_;
  Observer observer_;
};

}  // namespace backends::headless
