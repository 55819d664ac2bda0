// Desktop local notifications. The schedule (channels and posted reminders) lives in the data
// directory and is rewritten atomically after every change (reminder_schedule.h), so it survives
// a crash and `onestroke reminders` can list it. The worker writes it, not the caller: the game
// posts its reminders in the frame it goes to the background, and that frame does not wait on
// the disk; a kill in the moment between a change and its write loses that change, and
// Shutdown writes out what is left. A worker thread waits for the next reminder to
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

namespace backends::desktop {

struct DesktopNotificationsOptions {
  std::string busAddress;  // empty: the user's session bus
  std::string appName = "OneStroke";
  std::filesystem::path iconDir;  // <iconDir>/<largeIcon>.svg or .png becomes the app icon
  // The icon of a reminder whose own is not found: the game's icon as a file (a file's address
  // works with every notification server, an icon name only with those that look in the icon
  // theme); empty: none.
  std::filesystem::path appIcon;
  std::string desktopEntry;  // the game's desktop entry, without ".desktop"; empty: not said
};

class DesktopNotifications : public engine::Notifications {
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
  void RegisterChannel(const engine::NotificationChannel& channel) override;
  // Throws std::invalid_argument when the channel was never registered.
  int Send(const engine::LocalNotification& notification, const std::string& channelId) override;
  engine::NotificationStatus Status(int id) const override;
  void Cancel(int id) override;

  void Shutdown();  // writes out the schedule and stops the worker; idempotent, the destructor runs it
  void Flush();     // waits until the file holds the schedule as it stands (or its write failed)
  ReminderSchedule Snapshot() const;
  const std::filesystem::path& scheduleFile() const { return file_; }

 private:
  void Run();
  void SaveLocked();  // asks the worker to write the schedule out
  std::string Write(const ReminderSchedule& schedule) const;  // the error, or empty
  void WroteLocked(const std::string& error);  // a failed write is logged, once in a row
  void WriteOut(std::unique_lock<std::mutex>& lock);  // the worker's: writes outside the lock
  void CloseLocked(int id);

  const std::filesystem::path file_;
  const DesktopNotificationsOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, written_;
  ReminderSchedule schedule_;
  std::map<int, std::uint32_t> shownOnBus_;  // reminder id -> the server's id, this run
  std::vector<std::uint32_t> toClose_;       // for the worker
  bool stop_ = false;
  bool joined_ = false;  // the worker is gone: changes are written by the caller
  bool saveFailureLogged_ = false;
  bool dirty_ = false;    // changed since the worker last took the schedule to write
  bool writing_ = false;  // the worker is writing it
  bool unsaved_ = false;  // the last write failed: the file is behind the schedule
  std::thread worker_;
};

}  // namespace backends::desktop
