/*
 * Turns each report into a TarvoEvent and raises it through logEvent_, so the subscribers run
 * inside the reporting call. The four level methods share ProgressEvent, which leaves "score" out
 * when none is given, while custom events go through the public LogEvent.
 */
#include "analytics/tarvo_analytics.h"

#include <string>

namespace Tarvo::SDK::Internal {

// constinit guarantees that the event is initialised before any dynamic initialiser runs, so
// static objects in other files can subscribe without depending on initialisation order.
constinit engine::Event<const TarvoEvent&> TarvoAnalytics::logEvent_;

void TarvoAnalytics::LevelStart(int32_t level, std::optional<int32_t> score) {
  ProgressEvent(EventNames::LevelStart, level, score);
}

void TarvoAnalytics::LevelComplete(int32_t level, std::optional<int32_t> score) {
  ProgressEvent(EventNames::LevelComplete, level, score);
}

void TarvoAnalytics::LevelFail(int32_t level, std::optional<int32_t> score) {
  ProgressEvent(EventNames::LevelFailed, level, score);
}

void TarvoAnalytics::LevelRestart(int32_t level, std::optional<int32_t> score) {
  ProgressEvent(EventNames::LevelRestart, level, score);
}

void TarvoAnalytics::ProgressEvent(std::string_view eventName, int32_t level,
                                   std::optional<int32_t> score) {
  TarvoEvent event{std::string(eventName), EventType::Level};
  event.AddParam(EventParams::Level, level);
  if (score) event.AddParam(EventParams::Score, *score);
  LogEvent(event);
}

void TarvoAnalytics::LogEvent(std::string_view eventName, const ParamMap* args) {
  TarvoEvent event{std::string(eventName), EventType::Custom};
  // The caller's entries replace the map as a whole, "event_type" included.
  event.EventParams = args ? *args : ParamMap{};
  LogEvent(event);
}

void TarvoAnalytics::LogEvent(const TarvoEvent& event) { logEvent_.Raise(event); }

}  // namespace Tarvo::SDK::Internal
