// Desktop local notifications. The schedule (channels and posted reminders) lives in the data
// directory and is rewritten atomically on every change (reminder_schedule.h), so it survives
// a crash and `onestroke reminders` can list it. A worker thread waits for the next reminder to
// fall due, on the system clock, whether or not frames run (a minimised game runs none), and
// shows it through the desktop's notification service on the session bus. Without a bus, or
// without a notification service on it, that is logged once and nothing is shown; the reminder
// still counts as delivered, as a phone's would with notifications switched off.
//
// Threads: every operation of the interface is the main thread's; the worker owns the bus
// connection. Both meet under one mutex; the bus is called outside it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/reminder_schedule.h"
#include "engine/services/notifications_service.h"

namespace engine {

struct DesktopNotificationsOptions {
  std::string busAddress;  // empty: the user's session bus
  std::string appName = "OneStroke";
  std::filesystem::path iconDir;  // <iconDir>/<largeIcon>.svg or .png becomes the app icon
};

class DesktopNotifications : public Notifications {
 public:
  // Reads the schedule from `scheduleFile` when it exists (an empty path keeps nothing). A file
  // that cannot be read is logged as an error naming it, kept aside as <file>.bad, and the
  // schedule starts empty.
  explicit DesktopNotifications(std::filesystem::path scheduleFile,
                                DesktopNotificationsOptions options = {});
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void CancelAll() override;
  void RegisterChannel(const NotificationChannel& channel) override;
  // Throws std::invalid_argument when the channel was never registered.
  int Send(const LocalNotification& notification, const std::string& channelId) override;
  NotificationStatus Status(int id) const override;
  void Cancel(int id) override;

  void Shutdown();  // stops the worker; idempotent, the destructor runs it
  ReminderSchedule Snapshot() const;
  const std::filesystem::path& scheduleFile() const { return file_; }

 private:
  void Run();
  void SaveLocked();  // a failed write is logged; the schedule in memory stays right
  void CloseLocked(int id);

  const std::filesystem::path file_;
  const DesktopNotificationsOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  ReminderSchedule schedule_;
  std::map<int, std::uint32_t> shownOnBus_;  // reminder id -> the server's id, this run
  std::vector<std::uint32_t> toClose_;       // for the worker
  bool stop_ = false;
  bool saveFailureLogged_ = false;
  bool unsaved_ = false;  // the last save failed: the file is behind the schedule
  std::thread worker_;
};

}  // namespace engine
