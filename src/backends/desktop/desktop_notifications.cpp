/*
 * Keeps the reminder schedule in memory under mutex_ and moves the slow work elsewhere. A change
 * edits the schedule, marks it dirty through ChangedLocked, lets go of the lock and then gives the
 * writer a job, which copies the schedule and saves the copy. The watcher loop in Run picks due
 * reminders from the same schedule, marks them shown and talks to the bus with the lock released.
 * Cancelling only queues server ids in toClose_, which the watcher takes up on its next pass.
 */
#include "backends/desktop/desktop_notifications.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "backends/desktop/notification_bus.h"
#include "engine/log.h"

namespace backends::desktop {

namespace {

engine::SysTime SystemNow() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// The worker looks again at least this often, so a changed wall clock (or a suspend) delays a
// reminder by no more than this.
constexpr auto kRecheck = std::chrono::seconds(30);

// Dots and slashes are refused along with empty names and those over 64 characters, so "../x"
// cannot lead out of the icon directory.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string IconFor(const std::filesystem::path& dir, const std::string& name) {
  // The name comes from the schedule file, which is outside input: a plain name only.
  if (dir.empty() || !PlainName(name)) return {};
  std::error_code error;
  for (const char* ext : {".png", ".svg"}) {
    const auto path = dir / (name + ext);
    // The error-code overload makes an unreadable path count as not found instead of throwing on
    // the watcher thread. With both files present, the .png wins.
    if (std::filesystem::is_regular_file(path, error))
      return "file://" + std::filesystem::absolute(path, error).string();
  }
  return {};
}

// Channels of importance Low or below give 0, others 1; an id with no channel also gives 1.
std::uint8_t Urgency(const std::vector<engine::NotificationChannel>& channels,
                     const std::string& id) {
  for (const auto& c : channels)
    if (c.id == id) return c.importance <= engine::NotificationImportance::Low ? 0 : 1;
  return 1;
}

}  // namespace

DesktopNotifications::DesktopNotifications(engine::Dispatcher& dispatcher,
                                           std::filesystem::path scheduleFile,
                                           DesktopNotificationsOptions options)
    : file_(std::move(scheduleFile)),
      options_(std::move(options)),
      writer_(dispatcher, "reminders", options_.writerThreads) {
  try {
    if (!file_.empty()) schedule_ = ReminderSchedule::Load(file_);
  } catch (const std::exception& e) {
    // Moved aside because the next save goes to the same path and would replace the unreadable
    // file.
    std::filesystem::path aside = file_;
    aside += ".bad";
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    engine::Log::Error(std::string("reminders: ") + e.what() + "; " +
                       (error ? "it could not be moved aside (" + error.message() + ")"
                              : "kept as " + aside.string()) +
                       "; starting with no reminders");
    schedule_ = {};
  }
  try {
    watcher_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    // The schedule is kept all the same, and shown by the next run that has a thread.
    engine::Log::Warning(std::string("reminders: no thread to wait for them (") + e.what() +
                         "); reminders are not shown in this run");
  }
}

DesktopNotifications::~DesktopNotifications() { Shutdown(); }

void DesktopNotifications::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The watcher is joined before the writer closes, as it can still give a write when it marks a
  // reminder shown. The joinable test covers a second call and a run that got no thread.
  if (watcher_.joinable()) watcher_.join();
  writer_.Close();  // what changed last is written; a later change is written by the caller
}

void DesktopNotifications::Flush() { writer_.Flush(); }

// Merges changes into one write. With three Sends before the writer starts, the first returns true
// and the other two false, and the single WriteOut saves all three.
bool DesktopNotifications::ChangedLocked() {
  if (file_.empty()) return false;
  dirty_ = true;
  if (writeGiven_) return false;  // the write given already takes the schedule as it is then
  writeGiven_ = true;
  return true;
}

// Call it without mutex_: the job may run right here in the caller, as after Shutdown, and
// WriteOut locks mutex_, which is not recursive.
void DesktopNotifications::GiveWrite() {
  writer_.Run([this] { WriteOut(); });
}

std::string DesktopNotifications::Write(const ReminderSchedule& schedule) const {
  try {
    schedule.Save(file_);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

void DesktopNotifications::WroteLocked(const std::string& error) {
  if (error.empty()) {
    // After a good write, the next failure is logged again.
    saveFailureLogged_ = false;
    unsaved_ = false;
  } else {
    // The schedule in memory stays right; the next change tries the file again.
    if (!saveFailureLogged_) engine::Log::Error("reminders: schedule not saved: " + error);
    saveFailureLogged_ = true;
    // dirty_ was already cleared when the copy was taken, so this flag is what makes CancelAll and
    // RegisterChannel write again even when they change nothing.
    unsaved_ = true;
  }
}

void DesktopNotifications::WriteOut() {
  std::unique_lock lock(mutex_);
  writeGiven_ = false;  // a change from now on gives another write, run after this one
  if (!dirty_) return;
  // The copy is what gets saved, so the main thread can change the schedule while the disk is
  // busy.
  const ReminderSchedule snapshot = schedule_;
  dirty_ = false;
  lock.unlock();
  const std::string error = Write(snapshot);
  lock.lock();
  WroteLocked(error);
}

// Only a reminder shown in this run has a server id here; for others nothing is queued.
void DesktopNotifications::CloseLocked(int id) {
  if (auto it = shownOnBus_.find(id); it != shownOnBus_.end()) {
    toClose_.push_back(it->second);
    shownOnBus_.erase(it);
  }
}

void DesktopNotifications::CancelAll() {
  bool give = false;
  {
    std::lock_guard lock(mutex_);
    // The game cancels at every start and return: with nothing scheduled the file already says
    // so, and the frame writes nothing.
    if (schedule_.reminders.empty() && !unsaved_) return;
    // Must come before the clear, which discards the ids it needs.
    for (const auto& r : schedule_.reminders) CloseLocked(r.id);
    schedule_.reminders.clear();
    give = ChangedLocked();
  }
  // Wakes the watcher to close what was queued and to work out its next wait afresh.
  wake_.notify_all();
  if (give) GiveWrite();
}

void DesktopNotifications::RegisterChannel(const engine::NotificationChannel& channel) {
  std::unique_lock lock(mutex_);
  auto it = std::find_if(schedule_.channels.begin(), schedule_.channels.end(),
                         [&](const engine::NotificationChannel& c) { return c.id == channel.id; });
  if (it != schedule_.channels.end()) {
    // Channels are registered at every start: the same one again changes nothing on disk.
    if (it->name == channel.name && it->description == channel.description &&
        it->importance == channel.importance && !unsaved_)
      return;
    *it = channel;
  } else {
    // The limit for reminders also caps channels; updating a known channel is still possible when
    // the list is full.
    if (schedule_.channels.size() >= ReminderSchedule::kMaxReminders)
      throw std::length_error("reminders: too many notification channels");
    schedule_.channels.push_back(channel);
  }
  const bool give = ChangedLocked();
  lock.unlock();
  if (give) GiveWrite();
}

int DesktopNotifications::Send(const engine::LocalNotification& notification,
                               const std::string& channelId) {
  int id = 0;
  bool give = false;
  {
    std::lock_guard lock(mutex_);
    const bool known =
        std::any_of(schedule_.channels.begin(), schedule_.channels.end(),
                    [&](const engine::NotificationChannel& c) { return c.id == channelId; });
    // Both refusals come before nextId moves on, so a failed Send uses up no id and changes
    // nothing.
    if (!known) throw std::invalid_argument("notification channel not registered: " + channelId);
    if (schedule_.reminders.size() >= ReminderSchedule::kMaxReminders)
      throw std::length_error("reminders: too many pending notifications");
    id = schedule_.nextId++;
    ScheduledReminder r;
    r.id = id;
    r.channel = channelId;
    r.title = notification.title;
    r.text = notification.text;
    r.largeIcon = notification.largeIcon;
    r.fireInstant = notification.fireInstant;
    r.fireTime = notification.fireTime;
    schedule_.reminders.push_back(std::move(r));
    give = ChangedLocked();
  }
  wake_.notify_all();
  if (give) GiveWrite();
  return id;
}

engine::NotificationStatus DesktopNotifications::Status(int id) const {
  std::lock_guard lock(mutex_);
  for (const auto& r : schedule_.reminders) {
    if (r.id != id) continue;
    // The time counts as well as the mark: a reminder due a second ago is Delivered even if the
    // watcher has not reached it yet.
    return r.shown || r.fireInstant <= SystemNow() ? engine::NotificationStatus::Delivered
                                                   : engine::NotificationStatus::Scheduled;
  }
  return engine::NotificationStatus::Unknown;
}

void DesktopNotifications::Cancel(int id) {
  bool give = false;
  {
    std::lock_guard lock(mutex_);
    CloseLocked(id);
    std::erase_if(schedule_.reminders, [&](const ScheduledReminder& r) { return r.id == id; });
    give = ChangedLocked();
  }
  wake_.notify_all();
  if (give) GiveWrite();
}

ReminderSchedule DesktopNotifications::Snapshot() const {
  std::lock_guard lock(mutex_);
  return schedule_;
}

// Each pass does one thing, closing, waiting or showing, and then starts over from the schedule,
// because it may have changed whenever the lock was released.
void DesktopNotifications::Run() {
  NotificationBus bus(options_.busAddress);
  bool unreachableLogged = false;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Closing what was cancelled comes first, outside the lock.
    if (!toClose_.empty()) {
      // Emptied under the lock, so ids queued during the bus calls are left for the next pass.
      std::vector<std::uint32_t> closing = std::exchange(toClose_, {});
      lock.unlock();
      for (std::uint32_t serverId : closing) bus.Close(serverId, nullptr);
      lock.lock();
      continue;
    }
    const engine::SysTime now = SystemNow();
    const ScheduledReminder* due = nullptr;
    engine::SysTime next = engine::SysTime::max();
    for (const auto& r : schedule_.reminders) {
      if (r.shown) continue;
      // Takes the first due reminder in list order, not the earliest; others that are due get
      // later passes.
      if (r.fireInstant <= now) {
        due = &r;
        break;
      }
      next = std::min(next, r.fireInstant);
    }
    if (due == nullptr) {
      const auto until = std::chrono::system_clock::now() + kRecheck;
      // A reminder 5 seconds away is waited for exactly, one 10 minutes away is looked at again
      // after 30 seconds. The test against max comes first because converting max to a finer clock
      // tick can overflow. An early wake-up does no harm, as the loop recomputes everything.
      if (next < engine::SysTime::max() && next < until) {
        wake_.wait_until(lock, next);
      } else {
        wake_.wait_until(lock, until);
      }
      continue;
    }
    // due points into the schedule and holds only while the lock does, so all that the bus call
    // needs is copied out first.
    const int id = due->id;
    BusNotification n;
    n.appName = options_.appName;
    n.appIcon = IconFor(options_.iconDir, due->largeIcon);
    if (n.appIcon.empty() && !options_.appIcon.empty())
      n.appIcon = "file://" + std::filesystem::absolute(options_.appIcon).string();
    n.desktopEntry = options_.desktopEntry;
    n.summary = due->title;
    n.body = due->text;
    n.urgency = Urgency(schedule_.channels, due->channel);
    // Marked before the bus call, so a reminder that cannot be shown is not picked again on every
    // pass.
    for (auto& r : schedule_.reminders)
      if (r.id == id) r.shown = true;
    const bool give = ChangedLocked();
    lock.unlock();
    if (give) GiveWrite();
    std::string error;
    const auto serverId = bus.Notify(n, &error);
    if (!serverId && !unreachableLogged) {
      engine::Log::Warning("reminders: " + error + "; reminders are not shown on this desktop");
      unreachableLogged = true;
    }
    lock.lock();
    if (serverId) {
      // A Cancel during the bus call found no server id to close, so whether the reminder still
      // exists has to be checked now.
      const bool stillThere = std::any_of(schedule_.reminders.begin(), schedule_.reminders.end(),
                                          [&](const ScheduledReminder& r) { return r.id == id; });
      if (stillThere) {
        shownOnBus_[id] = *serverId;
      } else {
        toClose_.push_back(*serverId);  // cancelled while it was being shown
      }
    }
  }
}

}  // namespace backends::desktop
