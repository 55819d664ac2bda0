/*
 * Schedules the reminders when the application is paused or quits, and cancels them when it starts
 * or resumes, so the delays count from the moment the player leaves. The list starts as the
 * scene's own and is replaced once a remote one has loaded. InitializeNotification filters and
 * caps the records, and NotificationSend turns each accepted one into a notification with a fire
 * time.
 */
#include "notifications/notification_manager.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/services/notifications_service.h"
#include "remote/remote_manager.h"

using RemoteListener = engine::Delegate<void()>;

void NotificationManager::Awake() { Instance = this; }

void NotificationManager::Start() {
  remoteInitialized_ =
      engine::Connection(RemoteManager::OnRemoteInitialized,
                         RemoteListener::Bind<&NotificationManager::OnRemoteInitialized>(this));
  // Clears reminders left over from an earlier run.
  CancelAll();
}

void NotificationManager::OnDestroy() {
  // The listener is bound to this component, so it must be gone before the component is.
  remoteInitialized_.Reset();
  if (Instance == this) Instance = nullptr;
}

void NotificationManager::OnApplicationPause(bool paused) {
  if (paused) {
    InitializeNotification();
  } else {
    CancelAll();
  }
}

void NotificationManager::OnApplicationQuit() { InitializeNotification(); }

void NotificationManager::OnRemoteInitialized() { StartRoutine(LoadRemote()); }

engine::Routine NotificationManager::LoadRemote() {
  auto load = RemoteManager::LoadAsync<LocalNotificationData>(key, notificationData);
  std::shared_ptr<LocalNotificationData> loaded = co_await load;
  // A null result keeps the current list. A loaded list replaces it whole, without merging, and
  // takes effect at the next scheduling.
  if (loaded) notificationData = *loaded;
}

engine::Notifications* NotificationManager::Service() const {
  return engine().services().notifications;
}

void NotificationManager::CancelAll() {
  if (engine::Notifications* service = Service()) service->CancelAll();
}

void NotificationManager::InitializeNotification() {
  engine::Notifications* service = Service();
  if (service == nullptr) return;
  // A quit may follow a pause that has already scheduled the list; cancelling first keeps
  // reminders from being doubled.
  service->CancelAll();
  const auto& list = notificationData.notifications;
  int scheduled = 0;
  int beyondCap = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const LocalNotificationInfo& info = list[i];
    const std::string where = "reminder " + std::to_string(i);
    // NaN needs the isfinite test, because comparing it with kMaxHours is false. Negative delays
    // pass here and are handled in NotificationSend.
    if (!std::isfinite(info.hours) || info.hours > kMaxHours) {
      engine::Log::Warning(where + " skipped: \"hours\" must be a finite number of at most " +
                           std::to_string(static_cast<int>(kMaxHours)));
      continue;
    }
    if (info.title.empty() && info.message.empty()) {
      engine::Log::Warning(where + " skipped: its title and message are both empty");
      continue;
    }
    // Tested after the validity checks, so a skipped record uses up no slot. The loop goes on only
    // to count the rest for a single warning.
    if (scheduled == kMaxScheduled) {
      ++beyondCap;
      continue;
    }
    // Numbered by place in the list, not by how many were scheduled: if record 1 is skipped, the
    // channels are channel_0 and channel_2.
    const std::string channelID = "channel_" + std::to_string(i);
    service->RegisterChannel(
        {channelID, kChannelName, kChannelDescription, engine::NotificationImportance::High});
    NotificationSend(*service, channelID, info);
    ++scheduled;
  }
  if (beyondCap > 0) {
    engine::Log::Warning(std::to_string(beyondCap) + " reminders not scheduled: at most " +
                         std::to_string(kMaxScheduled) + " are");
  }
}

void NotificationManager::NotificationSend(engine::Notifications& service,
                                           const std::string& channelID,
                                           const LocalNotificationInfo& info) {
  engine::Device* device = engine().services().device;
  // The device supplies both the clock and the local time conversion, so nothing can be sent
  // without it.
  if (device == nullptr) return;
  using namespace std::chrono;
  // Read anew for each reminder; the delay is added to the instant, not to the wall clock. A
  // delay further back than a year is as past as any: held there so the sum cannot overflow.
  const double hours = info.hours < -kMaxHours ? -kMaxHours : info.hours;
  // A delay of 1.5 hours adds 5,400,000 milliseconds; the cast drops any fraction of a
  // millisecond.
  const engine::SysTime fireInstant =
      device->Now() + duration_cast<milliseconds>(duration<double, std::ratio<3600>>(hours));
  engine::LocalNotification notification;
  notification.title = info.title;
  notification.text = info.message;
  notification.largeIcon = kLargeIcon;
  notification.fireInstant = fireInstant;
  notification.fireTime = device->ToLocal(fireInstant);
  const int id = service.Send(notification, channelID);
  // A reminder that the service reports as delivered right after sending, as a delay of zero or
  // less may cause, is withdrawn at once.
  if (service.Status(id) == engine::NotificationStatus::Delivered) service.Cancel(id);
}
