// Local notifications on a desktop without a notification service: channels are accepted,
// a sent notification gets an identifier and is never shown, and its status is Unavailable
// (the platform cannot tell). It says once that notifications are not available.
#pragma once

#include <atomic>

#include "backends/desktop/unavailable.h"
#include "engine/services/notifications_service.h"

namespace engine {

class DesktopNotifications : public Notifications {
 public:
  void CancelAll() override {}
  void RegisterChannel(const NotificationChannel&) override { notice_.Note(); }
  int Send(const LocalNotification& notification, const std::string& channelId) override;
  NotificationStatus Status(int) const override { return NotificationStatus::Unavailable; }
  void Cancel(int) override {}

 private:
  UnavailableNotice notice_{"local notifications"};
  std::atomic<int> nextId_{1};
};

}  // namespace engine
