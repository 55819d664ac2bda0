// The desktop's reminder schedule: the channels and the posted reminders, kept as JSON in the
// data directory (reminders.json) and rewritten atomically on every change, so a crash never
// loses or half-writes it. `onestroke reminders` reads the same file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/notifications_service.h"

namespace backends::desktop {

struct ScheduledReminder {
  int id = 0;
  std::string channel;
  std::string title;
  std::string text;
  std::string largeIcon;
  engine::SysTime fireInstant{};
  engine::LocalTime fireTime{};  // as the game computed it, for listings
  bool shown = false;  // fallen due (and handed to the desktop, when it has a notification service)
};

struct ReminderSchedule {
  static constexpr std::size_t kMaxFileBytes = 1 << 20;
  static constexpr std::size_t kMaxReminders = 1024;

  int nextId = 1;
  std::vector<engine::NotificationChannel> channels;
  std::vector<ScheduledReminder> reminders;  // posting order

  std::string ToText() const;
  // Throws std::runtime_error naming `where` and the key at fault.
  static ReminderSchedule FromText(std::string_view text, const std::string& where);

  // Missing file: an empty schedule. Throws std::runtime_error naming the file otherwise.
  static ReminderSchedule Load(const std::filesystem::path& file);
  void Save(const std::filesystem::path& file) const;
};

}  // namespace backends::desktop
