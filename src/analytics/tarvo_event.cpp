/*
 * Builds analytics events: the constructor stores the name and category and files the category's
 * text as the first parameter through AddParam.
 */
#include "analytics/tarvo_event.h"

#include <utility>

namespace Tarvo::SDK::Internal {

std::string LowerName(Tarvo::SDK::Internal::EventType value) {
  switch (value) {
    case EventType::Undefined:
      return "undefined";
    case EventType::Ads:
      return "ads";
    case EventType::Level:
      return "level";
    case EventType::Custom:
      return "custom";
    case EventType::IAP:
      return "iap";
  }
  return std::to_string(static_cast<int32_t>(value));
}

void TarvoBase::AddParam(std::string_view name, ParamValue value) {
  if (value.IsAbsent()) return;
  EventParams.Set(name, std::move(value));
}

TarvoEvent::TarvoEvent(std::string eventName, Tarvo::SDK::Internal::EventType eventType) {
  EventName = std::move(eventName);
  EventType = eventType;
  // Added while the map is still empty, so "event_type" comes before whatever the caller adds
  // afterwards.
  AddParam(EventParams::EventType, LowerName(eventType));
}

}  // namespace Tarvo::SDK::Internal
