/*
 * Keeps a mutex-guarded list of borrowed listener pointers, which nothing here calls.
 */
#include "backends/desktop/desktop_push_messaging.h"

#include <algorithm>
#include <iterator>

namespace backends::desktop {

void DesktopPushMessaging::AddListener(engine::PushMessageListener* listener) {
  notice_.Note();
  std::lock_guard lock(mutex_);
  listeners_.push_back(listener);
}

void DesktopPushMessaging::RemoveListener(engine::PushMessageListener* listener) {
  std::lock_guard lock(mutex_);
  const auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
  // Drops only the newest match: [A, B, A] becomes [A, B]. A reverse iterator's base() lies one
  // past its element, hence std::next.
  if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

std::size_t DesktopPushMessaging::listenerCount() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

}  // namespace backends::desktop
