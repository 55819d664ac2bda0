/*
 * Keeps listener pointers, repeats included, and notes the unavailable service on each add.
 */
#include "backends/web/web_push_messaging.h"

#include <algorithm>
#include <iterator>

namespace backends::web {

void WebPushMessaging::AddListener(engine::PushMessageListener* listener) {
  notice_.Note();
  listeners_.push_back(listener);
}

void WebPushMessaging::RemoveListener(engine::PushMessageListener* listener) {
  // Searching backwards drops the latest repeat: removing A from [A, B, A] leaves [A, B].
  const auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
  if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

}  // namespace backends::web
