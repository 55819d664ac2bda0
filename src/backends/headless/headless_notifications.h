// Headless local notifications: channels and posted notifications are kept as the device
// would. A notification is scheduled until the device's clock reaches its fire instant,
// then delivered (shown) until cancelled.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/device_service.h"
#include "engine/services/notifications_service.h"

namespace backends::headless {

struct PostedNotification {
  int id = 0;
  std::string channelId;
  engine::LocalNotification notification;
};

class HeadlessNotifications : public engine::Notifications {
 public:
  explicit HeadlessNotifications(const engine::Device& device) : device_(device) {}

  void CancelAll() override;
  void RegisterChannel(const engine::NotificationChannel& channel) override;
  // Throws std::invalid_argument when the channel was never registered.
  int Send(const engine::LocalNotification& notification, const std::string& channelId) override;
  engine::NotificationStatus Status(int id) const override;
  void Cancel(int id) override;

  void SetStatusUnavailable(bool unavailable) { statusUnavailable_ = unavailable; }

  const CallLog& calls() const { return calls_; }
  const std::map<std::string, engine::NotificationChannel>& channels() const { return channels_; }
  std::vector<PostedNotification> Scheduled() const;  // not yet due, in posting order
  std::vector<PostedNotification> Shown() const;      // due and not cancelled

 private:
  bool Due(const PostedNotification& posted) const;

  const engine::Device& device_;
  mutable CallLog calls_;
  std::map<std::string, engine::NotificationChannel> channels_;
  std::vector<PostedNotification> posted_;  // not cancelled
  int nextId_ = 1;
  bool statusUnavailable_ = false;
};

}  // namespace backends::headless
