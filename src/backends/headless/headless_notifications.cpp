/*
 * Keeps posted notifications in a list and works out their state from the device clock whenever
 * asked. Nothing is moved or queued when a fire instant passes: Status, Scheduled and Shown each
 * compare it with the clock through Due. A channel must be registered before Send uses it, and
 * cancelling removes the entry for good.
 */
#include "backends/headless/headless_notifications.h"

#include <algorithm>
#include <stdexcept>

namespace backends::headless {

void HeadlessNotifications::CancelAll() {
  calls_.Add("CancelAll");
  // Channels and nextId_ are kept, so later posts need no new registration and never reuse a
  // cancelled id.
  posted_.clear();
}

void HeadlessNotifications::RegisterChannel(const engine::NotificationChannel& channel) {
  calls_.Add("RegisterChannel", channel.id);
  channels_[channel.id] = channel;
}

int HeadlessNotifications::Send(const engine::LocalNotification& notification,
                                const std::string& channelId) {
  // Logged before the check, so a refused Send still shows up in the call log. The throw comes
  // before nextId_ moves, so it uses up no id.
  calls_.Add("Send", channelId);
  if (!channels_.contains(channelId)) {
    throw std::invalid_argument("notification channel not registered: " + channelId);
  }
  posted_.push_back({nextId_, channelId, notification});
  return nextId_++;
}

bool HeadlessNotifications::Due(const PostedNotification& posted) const {
  // The fire instant itself counts as due, so every posted entry is in exactly one of Scheduled
  // and Shown at a given clock reading.
  return posted.notification.fireInstant <= device_.Now();
}

engine::NotificationStatus HeadlessNotifications::Status(int id) const {
  calls_.Add("Status", std::to_string(id));
  // Unavailable wins over everything, even for an id that was never posted; Unknown covers ids
  // never given out and cancelled ones.
  if (statusUnavailable_) return engine::NotificationStatus::Unavailable;
  auto it = std::find_if(posted_.begin(), posted_.end(),
                         [&](const PostedNotification& p) { return p.id == id; });
  if (it == posted_.end()) return engine::NotificationStatus::Unknown;
  return Due(*it) ? engine::NotificationStatus::Delivered : engine::NotificationStatus::Scheduled;
}

void HeadlessNotifications::Cancel(int id) {
  calls_.Add("Cancel", std::to_string(id));
  std::erase_if(posted_, [&](const PostedNotification& p) { return p.id == id; });
}

std::vector<PostedNotification> HeadlessNotifications::Scheduled() const {
  std::vector<PostedNotification> out;
  for (const auto& p : posted_) {
    if (!Due(p)) out.push_back(p);
  }
  return out;
}

std::vector<PostedNotification> HeadlessNotifications::Shown() const {
  std::vector<PostedNotification> out;
  for (const auto& p : posted_) {
    if (Due(p)) out.push_back(p);
  }
  return out;
}

}  // namespace backends::headless
