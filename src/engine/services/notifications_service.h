// The platform's local notifications, posted on channels. Channels and notifications
// belong to the app; cancelling all removes both the scheduled and the shown ones.
#pragma once

#include <string>

#include "engine/enum_names.h"
#include "engine/services/device_service.h"

namespace engine {

enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
};

struct LocalNotification {
  std::string title;
  std::string text;
  std::string largeIcon;  // an icon resource shipped with the app; empty: none
  std::string smallIcon;  // empty: the platform's default
  LocalTime fireTime{};   // device-local wall-clock time at which it fires
  SysTime fireInstant{};  // the same moment as an instant: what a back end waits for
};

enum class NotificationStatus { Unavailable = -1, Unknown = 0, Scheduled = 1, Delivered = 2 };

// The members' names as written ("Default", "Scheduled").
inline std::string_view EnumName(NotificationImportance value) {
  constexpr NameTable<NotificationImportance, 4> kNames{
      {{NotificationImportance::None, "None"},
       {NotificationImportance::Low, "Low"},
       {NotificationImportance::Default, "Default"},
       {NotificationImportance::High, "High"}}};
  return NameOf(kNames, value);
}
inline std::string_view EnumName(NotificationStatus value) {
  constexpr NameTable<NotificationStatus, 4> kNames{
      {{NotificationStatus::Unavailable, "Unavailable"},
       {NotificationStatus::Unknown, "Unknown"},
       {NotificationStatus::Scheduled, "Scheduled"},
       {NotificationStatus::Delivered, "Delivered"}}};
  return NameOf(kNames, value);
}

class Notifications {
 public:
  virtual ~Notifications() = default;

  virtual void CancelAll() = 0;  // every notification of the app, scheduled and shown
  // Registering an id again is allowed and updates the channel.
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Posts `notification` on a registered channel; returns its identifier.
  virtual int Send(const LocalNotification& notification, const std::string& channelId) = 0;
  // Unavailable: the platform cannot tell; Unknown: no information about `id`.
  virtual NotificationStatus Status(int id) const = 0;
  virtual void Cancel(int id) = 0;  // one notification, scheduled or shown
};

}  // namespace engine
