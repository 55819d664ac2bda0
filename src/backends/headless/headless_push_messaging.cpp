/*
 * Keeps a list of listener pointers and passes tokens and messages to them in the order they were
 * added. Delivery works on a copy of the list, so the mutex is not held while listeners run.
 */
#include "backends/headless/headless_push_messaging.h"

#include <algorithm>

namespace backends::headless {

void HeadlessPushMessaging::AddListener(engine::PushMessageListener* listener) {
  calls_.Add("AddListener");
  std::lock_guard lock(mutex_);
  listeners_.push_back(listener);
}

void HeadlessPushMessaging::RemoveListener(engine::PushMessageListener* listener) {
  calls_.Add("RemoveListener");
  std::lock_guard lock(mutex_);
  // The search runs backwards, so a listener added twice loses its latest entry and keeps the
  // earlier one. A reverse iterator's base is one past its element, hence the std::next before the
  // erase.
  auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
  if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

// The copy lets a listener add or remove listeners from its callback without deadlock. One removed
// during a delivery may still be called in that round, so it must stay alive until the round ends.
std::vector<engine::PushMessageListener*> HeadlessPushMessaging::Snapshot() const {
  std::lock_guard lock(mutex_);
  return listeners_;
}

void HeadlessPushMessaging::DeliverToken(const std::string& token) {
  for (auto* listener : Snapshot()) listener->OnTokenReceived(token);
}

void HeadlessPushMessaging::DeliverMessage(const engine::PushMessage& message) {
  for (auto* listener : Snapshot()) listener->OnMessageReceived(message);
}

std::size_t HeadlessPushMessaging::ListenerCount() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

}  // namespace backends::headless
