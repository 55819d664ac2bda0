// The in-house analytics layer's event model: one kind of event object (a name, a category
// and a parameter map) and the fixed event and parameter names. Services receive events
// through TarvoAnalytics (tarvo_analytics.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hub/hub_types.h"

namespace Tarvo::SDK::Internal {

struct EventNames {
  static constexpr std::string_view LevelStart = "level_start";
  static constexpr std::string_view LevelComplete = "level_complete";
  static constexpr std::string_view LevelFailed = "level_failed";
  static constexpr std::string_view LevelRestart = "level_restart";
};

struct EventParams {
  static constexpr std::string_view Score = "score";
  static constexpr std::string_view Level = "level";
  static constexpr std::string_view EventType = "event_type";
};

enum class EventType : int32_t { Undefined = 0, Ads = 1, Level = 2, Custom = 3, IAP = 4 };

// "undefined", "ads", "level", "custom", "iap"; a value without a name gives its number.
std::string LowerName(EventType value);

// Texts for custom events; nothing in the game reads them yet.
struct CustomEventNames {
  static inline const std::string FiftyPowerUp = "fifty_power_up";
  static inline const std::string SolvedPowerUp = "solved_it_power_up";
  static inline const std::string RevelOneLetter = "revel_one_letter";
};

class TarvoBase {
 public:
  // The members share their names with the types above, so the types are named in full here.
  Tarvo::SDK::Internal::EventType EventType = Tarvo::SDK::Internal::EventType::Undefined;
  std::string EventName;
  ParamMap EventParams;

  // An absent value is not added; a name already there takes the new value in place.
  void AddParam(std::string_view name, ParamValue value);
};

class TarvoEvent : public TarvoBase {
 public:
  // Carries "event_type" with the category's name in lower case.
  TarvoEvent(std::string eventName, Tarvo::SDK::Internal::EventType eventType);
};

}  // namespace Tarvo::SDK::Internal
