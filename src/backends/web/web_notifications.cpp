/*
 * Keeps sent notifications in a map by id, so that Status, Cancel and CancelAll work on that
 * record alone.
 */
#include "backends/web/web_notifications.h"

namespace backends::web {

void WebNotifications::CancelAll() { scheduled_.clear(); }

void WebNotifications::RegisterChannel(const engine::NotificationChannel&) { notice_.Note(); }

int WebNotifications::Send(const engine::LocalNotification& notification, const std::string&) {
  notice_.Note();
  const int id = next_++;
  scheduled_.emplace(id, notification);
  return id;
}

engine::NotificationStatus WebNotifications::Status(int id) const {
  // An id counts as Scheduled until it is cancelled, whatever time has passed; ids never sent are
  // Unknown.
  return scheduled_.count(id) ? engine::NotificationStatus::Scheduled
                              : engine::NotificationStatus::Unknown;
}

void WebNotifications::Cancel(int id) { scheduled_.erase(id); }

}  // namespace backends::web
