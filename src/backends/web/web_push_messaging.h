// Push messaging in the browser: a page that may be closed has no push channel the game uses
// (web push needs a service worker and a push server). As on the desktop, the listeners are kept,
// no token or message ever arrives, and the first use says once that it is not available.
#pragma once

#include <cstddef>
#include <vector>

#include "backends/web/web_unavailable.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::web {

class WebPushMessaging : public engine::PushMessaging {
 public:
  void AddListener(engine::PushMessageListener* listener) override;
  void RemoveListener(engine::PushMessageListener* listener) override;
  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  UnavailableNotice notice_{"push messaging"};
  std::vector<engine::PushMessageListener*> listeners_;  // the page has one thread
};

}  // namespace backends::web
