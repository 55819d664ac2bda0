// Reminders in the browser: a page cannot post a notification while it is closed, so scheduled
// reminders are kept as scheduled (Status answers Scheduled until cancelled) and never shown;
// the first use says once that notifications are not available.
#pragma once

#include <map>

#include "backends/web/web_unavailable.h"
#include "engine/services/notifications_service.h"

namespace backends::web {

class WebNotifications : public engine::Notifications {
 public:
  void CancelAll() override;
  void RegisterChannel(const engine::NotificationChannel& channel) override;
  int Send(const engine::LocalNotification& notification, const std::string& channelId) override;
  engine::NotificationStatus Status(int id) const override;
  void Cancel(int id) override;

  std::size_t scheduled() const { return scheduled_.size(); }

 private:
  UnavailableNotice notice_{"notifications"};
  int next_ = 1;
  std::map<int, engine::LocalNotification> scheduled_;
};

}  // namespace backends::web
