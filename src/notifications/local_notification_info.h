// The reminder records: one reminder (title, message, delay in hours) and the list of them,
// which ships with the scene and may be replaced by the remote value "local_notification".
#pragma once

#include <string>
#include <vector>

#include "engine/json_record.h"

struct LocalNotificationInfo {
  std::string title;
  std::string message;
  double hours = 0;  // from the moment of scheduling to the moment it fires; fractions allowed
};
ONESTROKE_RECORD(LocalNotificationInfo, title, message, hours)

struct LocalNotificationData {
  std::vector<LocalNotificationInfo> notifications;
};
ONESTROKE_RECORD(LocalNotificationData, notifications)
