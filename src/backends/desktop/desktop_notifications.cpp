#include "backends/desktop/desktop_notifications.h"

namespace engine {

int DesktopNotifications::Send(const LocalNotification&, const std::string&) {
  notice_.Note();
  return nextId_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
