// AnalyticsManager: connects the event hub to the analytics layer. The hub's level progress
// reports become level events ("level_start", "level_complete", "level_failed",
// "level_restart"); its plain reports pass on as custom events with their parameters.
// It listens to the hub from the moment it is created, so reports raised by components that
// start in the same frame are not lost.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "hub/hub_types.h"

namespace SDK::Analytics {

class AnalyticsManager : public engine::Component {
 public:
  static inline AnalyticsManager* Instance = nullptr;

  void Awake() override;
  void OnDestroy() override;

  // The listener on the hub's OnLogEvent.
  void LogEvent(const std::string& eventName, const ParamMap& args);

 private:
  void OnProgressEvent(ProgressType progressType, int32_t level, int32_t score);

  engine::Connection onLogEvent_, onProgressEvent_;
};

}  // namespace SDK::Analytics
