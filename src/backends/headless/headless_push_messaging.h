// Headless push messaging: listeners are recorded; tokens and messages are delivered when a
// test says so, on its thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::headless {

class HeadlessPushMessaging : public engine::PushMessaging {
 public:
  void AddListener(engine::PushMessageListener* listener) override;
  void RemoveListener(engine::PushMessageListener* listener) override;

  // Delivered on the calling thread, to the listeners subscribed at the call.
  void DeliverToken(const std::string& token);
  void DeliverMessage(const engine::PushMessage& message);

  std::size_t ListenerCount() const;
  const CallLog& calls() const { return calls_; }

 private:
  std::vector<engine::PushMessageListener*> Snapshot() const;
  mutable std::mutex mutex_;
  std::vector<engine::PushMessageListener*> listeners_;
  CallLog calls_;
};

}  // namespace backends::headless
