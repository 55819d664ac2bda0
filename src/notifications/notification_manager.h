// NotificationManager: schedules the reminders for the time the player is away.
//
// Going to the background or quitting clears every notification of the app and schedules the
// whole list afresh, each reminder counted from that moment, one channel per reminder
// ("channel_<index in the list>"). Starting and coming back to the foreground only clear: no
// reminder is left to fire while the player is in the game, even when scheduling failed
// half-way. The list is the scene's until the remote value "local_notification" replaces it.
//
// A reminder is skipped, with a warning, when its `hours` is not finite or above a year
// (8760), or when its title and message are both empty; at most 64 are scheduled, the rest are
// logged. The fire time is the current instant plus `hours` (a daylight-saving change does not
// move it), told to the platform in local time as well.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "notifications/local_notification_info.h"

namespace engine {
class Notifications;
}

class NotificationManager : public engine::Component {
 public:
  static constexpr const char* key = "local_notification";
  static constexpr double kMaxHours = 8760;
  static constexpr int kMaxScheduled = 64;

  static constexpr const char* kChannelName = "Per 8 Hours";
  static constexpr const char* kChannelDescription = "Generic notifications";
  static constexpr const char* kLargeIcon = "icon_0";

  static inline NotificationManager* Instance = nullptr;

  // Scene data; replaced by the remote record once loaded.
  LocalNotificationData notificationData;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void OnRemoteInitialized();
  engine::Routine LoadRemote();
  void InitializeNotification();
  void NotificationSend(engine::Notifications& service, const std::string& channelID,
                        const LocalNotificationInfo& info);
  void CancelAll();
  engine::Notifications* Service() const;

  engine::Connection remoteInitialized_;
};
