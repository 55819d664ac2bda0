/*
 * Starts the second analytics service and passes on to it what the in-house layer reports. Start
 * either initialises the service at once or leaves that to the callback of the authorisation
 * request; in both cases it then subscribes OnLogEvent and the service's ad impressions without
 * waiting. OnLogEvent sorts each event by name into a progression or a design event. OnDestroy
 * empties the cell behind self_, which is how a late answer learns that the component has gone.
 */
#include "analytics/game_analytics_sdk.h"

#include <vector>

#include "analytics/tarvo_analytics.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/number_text.h"

namespace SDK::Analytics {

using Tarvo::SDK::Internal::EventNames;
using Tarvo::SDK::Internal::EventParams;
using Tarvo::SDK::Internal::TarvoAnalytics;
using Tarvo::SDK::Internal::TarvoEvent;

GameAnalyticsSdk::GameAnalyticsSdk() : self_(std::make_shared<GameAnalyticsSdk*>(this)) {}

void GameAnalyticsSdk::Start() {
  auto* service = engine().services().secondAnalytics;
  auto* device = engine().services().device;
  if (service && device && device->Platform() == engine::RuntimePlatform::IPhone) {
    // The request may outlive the component, so the callback holds only a weak pointer to the
    // cell. Once the component is freed, lock() fails; between OnDestroy and the destructor it
    // still succeeds but finds a null pointer inside.
    std::weak_ptr<GameAnalyticsSdk*> weak = self_;
    service->RequestTrackingAuthorization([weak](engine::TrackingAuthorization answer) {
      auto self = weak.lock();
      if (!self || *self == nullptr) return;  // destroyed before the answer came
      switch (answer) {
        case engine::TrackingAuthorization::NotDetermined:
          (*self)->GameAnalyticsATTListenerNotDetermined();
          break;
        case engine::TrackingAuthorization::Restricted:
          (*self)->GameAnalyticsATTListenerRestricted();
          break;
        case engine::TrackingAuthorization::Denied:
          (*self)->GameAnalyticsATTListenerDenied();
          break;
        case engine::TrackingAuthorization::Authorized:
          (*self)->GameAnalyticsATTListenerAuthorized();
          break;
      }
    });
  } else {
    Initialize();
  }
  onLogEvent_ = engine::Connection(
      TarvoAnalytics::OnLogEvent,
      TarvoAnalytics::LogEventListener::Bind<&GameAnalyticsSdk::OnLogEvent>(this));
  if (service) service->SubscribeAdImpressions();
}

void GameAnalyticsSdk::OnDestroy() {
  *self_ = nullptr;
  // The delegate holds a plain `this`, so the subscription has to end here, before the object is
  // freed.
  onLogEvent_.Reset();
}

void GameAnalyticsSdk::GameAnalyticsATTListenerNotDetermined() { Initialize(); }
void GameAnalyticsSdk::GameAnalyticsATTListenerRestricted() { Initialize(); }
void GameAnalyticsSdk::GameAnalyticsATTListenerDenied() { Initialize(); }
void GameAnalyticsSdk::GameAnalyticsATTListenerAuthorized() { Initialize(); }

void GameAnalyticsSdk::Initialize() {
  if (auto* service = engine().services().secondAnalytics) service->Initialize();
}

// For example, Int32 12 gives "12" and the text "boss" stays "boss". Only an Absent value gives no
// text.
std::optional<std::string> GameAnalyticsSdk::ProgressionText(const ParamValue& value) {
  switch (value.kind()) {
    case ParamValue::Kind::Text:
      return value.AsText();
    case ParamValue::Kind::Int32:
      return std::to_string(value.AsInt32());
    case ParamValue::Kind::Int64:
      return std::to_string(value.AsInt64());
    case ParamValue::Kind::Double:
      return engine::ShortestText(value.AsDouble());
    case ParamValue::Kind::Absent:
      break;
  }
  return std::nullopt;
}

void GameAnalyticsSdk::OnLogEvent(const TarvoEvent& obj) {
  auto* service = engine().services().secondAnalytics;
  if (service == nullptr) return;
  // An empty status marks a design event. The three names differ, so at most one of these
  // comparisons sets it.
  std::optional<engine::ProgressionStatus> status;
  if (obj.EventName == EventNames::LevelStart) status = engine::ProgressionStatus::Start;
  if (obj.EventName == EventNames::LevelFailed) status = engine::ProgressionStatus::Fail;
  if (obj.EventName == EventNames::LevelComplete) status = engine::ProgressionStatus::Complete;
  if (status) {
    const ParamValue* level = obj.EventParams.Find(EventParams::Level);
    // Two cases leave this empty: the map has no "level" entry, or the entry holds an Absent
    // value.
    std::optional<std::string> progression = level ? ProgressionText(*level) : std::nullopt;
    if (!progression) {
      // Only a custom event can arrive without a level; it is not sent rather than failing
      // the report for the services after this one.
      engine::Log::Warning("GameAnalytics: \"" + obj.EventName +
                           "\" has no \"level\" parameter; no progression event sent");
      return;
    }
    service->NewProgressionEvent(*status, *progression);
    return;
  }
  // The fields keep the order of the map. "level_restart" for level 5 without a score therefore
  // sends "event_type" and then "level".
  std::vector<engine::DesignField> fields;
  fields.reserve(obj.EventParams.Size());
  for (const auto& [name, value] : obj.EventParams) fields.push_back({name, value.variant()});
  service->NewDesignEvent(obj.EventName, fields, false);
}

}  // namespace SDK::Analytics
