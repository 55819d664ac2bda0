// TarvoAnalytics: the class-wide entry point of the in-house analytics layer. It builds a
// TarvoEvent per report and hands it to every subscribed analytics service, on the thread
// that reports (the main thread in this game). Services may subscribe from any thread.
//
// Level events carry, in this order, "event_type" ("level"), "level" and, when given,
// "score", both 32-bit integers. Custom events carry exactly the caller's parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "analytics/tarvo_event.h"
#include "engine/event.h"

namespace Tarvo::SDK::Internal {

class TarvoAnalytics {
 public:
  TarvoAnalytics() = delete;

  using LogEventListener = engine::Delegate<void(const TarvoEvent&)>;

 private:
  static constinit engine::Event<const TarvoEvent&> logEvent_;

 public:
  static constexpr engine::Sink<const TarvoEvent&> OnLogEvent{logEvent_};

  static void LevelStart(int32_t level, std::optional<int32_t> score = std::nullopt);
  static void LevelComplete(int32_t level, std::optional<int32_t> score = std::nullopt);
  static void LevelFail(int32_t level, std::optional<int32_t> score = std::nullopt);
  static void LevelRestart(int32_t level, std::optional<int32_t> score = std::nullopt);

  // A custom event with a copy of `args` (absent: no parameters), values as they are.
  static void LogEvent(std::string_view eventName, const ParamMap* args);
  static void LogEvent(std::string_view eventName, const ParamMap& args) {
    LogEvent(eventName, &args);
  }

 private:
  static void ProgressEvent(std::string_view eventName, int32_t level,
                            std::optional<int32_t> score);
  static void LogEvent(const TarvoEvent& event);
};

}  // namespace Tarvo::SDK::Internal
