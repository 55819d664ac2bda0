// Desktop local notifications. The schedule (channels and posted reminders) lives in the data
// directory and is rewritten atomically after every change (reminder_schedule.h), so it survives
// a crash and `onestroke reminders` can list it. The writer (an engine::Worker: a thread of its
// own, or main-thread steps where there is none) writes it, not the caller: the game posts its
// reminders in the frame it goes to the background, and that frame does not wait on the disk;
// a kill in the moment between a change and its write loses that change, and Shutdown writes
// out what is left. Changes that come while a write waits are written together, newest last.
// A watcher thread waits for the next reminder to fall due, on the system clock, whether or not
// frames run (a minimised game runs none), and shows it through the desktop's notification
// service on the session bus. Without a bus, or without a notification service on it, that is
// logged once and nothing is shown; the reminder still counts as delivered, as a phone's would
// with notifications switched off. The watcher stays a thread: it waits on the clock while no
// frame runs, which no job queue or main-thread step could do.
//
// Threads: every operation of the interface is the main thread's; the watcher owns the bus
// connection. They and the writer meet under one mutex; the bus and the disk are used outside
// it.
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
#include "engine/dispatcher.h"
#include "engine/services/notifications_service.h"
#include "engine/worker.h"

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
  // Where the schedule is written: the writer's own thread, or main-thread steps (None).
  engine::Worker::Threads writerThreads = engine::Worker::Threads::IfAvailable;
};

class DesktopNotifications : public engine::Notifications {
 public:
  // Reads the schedule from `scheduleFile` when it exists (an empty path keeps nothing). A file
  // that cannot be read is logged as an error naming it, kept aside as <file>.bad, and the
  // schedule starts empty.
  // Without a writer thread, the writes are steps of `dispatcher`.
  DesktopNotifications(engine::Dispatcher& dispatcher, std::filesystem::path scheduleFile,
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

  // Stops the watcher and writes out the schedule; a change after it is written by the caller
  // at once. Idempotent; the destructor runs it.
  void Shutdown();
  // Returns once the file holds the schedule as it stands (or its write failed); without a
  // writer thread, writes it now.
  void Flush();
  ReminderSchedule Snapshot() const;
  const std::filesystem::path& scheduleFile() const { return file_; }

 private:
  void Run();  // the watcher
  // Under the lock, after a change: true when the caller is to GiveWrite once it let go of the
  // lock (a write not yet begun takes the schedule as it is when it begins).
  bool ChangedLocked();
  void GiveWrite();
  std::string Write(const ReminderSchedule& schedule) const;  // the error, or empty
  void WroteLocked(const std::string& error);  // a failed write is logged, once in a row
  void WriteOut();                             // the writer's job: writes outside the lock
  void CloseLocked(int id);

  const std::filesystem::path file_;
  const DesktopNotificationsOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  ReminderSchedule schedule_;
  std::map<int, std::uint32_t> shownOnBus_;  // reminder id -> the server's id, this run
  std::vector<std::uint32_t> toClose_;       // for the watcher
  bool stop_ = false;
  bool saveFailureLogged_ = false;
  bool dirty_ = false;       // changed since the writer last took the schedule to write
  bool writeGiven_ = false;  // a write is given and has not taken the schedule yet
  bool unsaved_ = false;     // the last write failed: the file is behind the schedule
  engine::Worker writer_;    // closed by Shutdown, before the members above go
  std::thread watcher_;      // last: started once the rest exists
};

}  // namespace backends::desktop
