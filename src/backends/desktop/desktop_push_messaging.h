// Push messaging on the desktop, which has no push channel.
// Says once that it is not available (unavailable.h) and answers as a platform without
// it would.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "backends/desktop/unavailable.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::desktop {

// Keeps its listeners; no message ever arrives.
class DesktopPushMessaging : public engine::PushMessaging {
 public:
  void AddListener(engine::PushMessageListener* listener) override;
  void RemoveListener(engine::PushMessageListener* listener) override;
  std::size_t listenerCount() const;

 private:
  UnavailableNotice notice_{"push messaging"};
  mutable std::mutex mutex_;
  std::vector<engine::PushMessageListener*> listeners_;
};

}  // namespace backends::desktop
