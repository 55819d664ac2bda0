/*
 * Listens to the hub's two static events and passes each report on to TarvoAnalytics. Awake makes
 * both connections and OnDestroy drops them, so reports are forwarded only between those calls.
 * Plain events go through unchanged, while progress reports are sorted by type into one of four
 * level calls.
 */
#include "analytics/analytics_manager.h"

#include "analytics/tarvo_analytics.h"
#include "hub/system_manager.h"

namespace SDK::Analytics {

using CustomSystem::SystemManager;
using Tarvo::SDK::Internal::TarvoAnalytics;

void AnalyticsManager::Awake() {
  Instance = this;
  onLogEvent_ = engine::Connection(
      SystemManager::OnLogEvent,
      SystemManager::LogEventListener::Bind<&AnalyticsManager::LogEvent>(this));
  onProgressEvent_ = engine::Connection(
      SystemManager::OnProgressEvent,
      SystemManager::ProgressEventListener::Bind<&AnalyticsManager::OnProgressEvent>(this));
}

void AnalyticsManager::OnDestroy() {
  // The hub's events are static and can outlive this component, so its bound listeners are removed
  // here.
  onLogEvent_.Reset();
  onProgressEvent_.Reset();
  if (Instance == this) Instance = nullptr;
}

void AnalyticsManager::LogEvent(const std::string& eventName, const ParamMap& args) {
  TarvoAnalytics::LogEvent(eventName, args);
}

void AnalyticsManager::OnProgressEvent(ProgressType progressType, int32_t level, int32_t score) {
  // A Complete report for level 3 with score 120 becomes LevelComplete(3, 120).
  switch (progressType) {
    case ProgressType::Start:
      TarvoAnalytics::LevelStart(level, score);
      break;
    case ProgressType::Complete:
      TarvoAnalytics::LevelComplete(level, score);
      break;
    case ProgressType::Fail:
      TarvoAnalytics::LevelFail(level, score);
      break;
    case ProgressType::Restart:
      TarvoAnalytics::LevelRestart(level, score);
      break;
    default:
      break;  // None and values without a name report nothing
  }
}

}  // namespace SDK::Analytics
