// GameAnalyticsSdk: starts the second analytics service and forwards every analytics event
// to it. "level_start", "level_complete" and "level_failed" (compared by name only) become
// progression events whose text is the event's "level" parameter; every other event,
// "level_restart" included, becomes a design event carrying the event's whole parameter map.
// On the iPhone the service is initialised once the user (or the system) has answered the
// tracking-authorisation request, whatever the answer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analytics/tarvo_event.h"
#include "engine/component.h"
#include "engine/event.h"

namespace SDK::Analytics {

class GameAnalyticsSdk : public engine::Component {
 public:
  GameAnalyticsSdk();

  void Start() override;
  void OnDestroy() override;

  // The tracking-authorisation answers; each initialises the service.
  void GameAnalyticsATTListenerNotDetermined();
  void GameAnalyticsATTListenerRestricted();
  void GameAnalyticsATTListenerDenied();
  void GameAnalyticsATTListenerAuthorized();

  // A parameter as progression text: text as it is, numbers in decimal; none when absent.
  static std::optional<std::string> ProgressionText(const ParamValue& value);

 private:
  void Initialize();
  void OnLogEvent(const Tarvo::SDK::Internal::TarvoEvent& obj);

  std::shared_ptr<GameAnalyticsSdk*> self_;  // the answer to a pending request checks it
  engine::Connection onLogEvent_;
};

}  // namespace SDK::Analytics
