#include "analytics/firebase_push_notification.h"

#include "analytics/firebase_sdk.h"
#include "engine/engine.h"

namespace SDK::Analytics {

namespace {
using Listener = engine::Delegate<void()>;
}

void FirebasePushNotification::Start() {
  subscribedTo_ = FirebaseSdk::Instance;
  if (subscribedTo_)
    onReady_ = engine::Connection(
        subscribedTo_->OnFirebaseInitialized,
        Listener::Bind<&FirebasePushNotification::OnFirebaseInitialized>(this));
}

void FirebasePushNotification::OnDestroy() {
  // The platform component may have gone first, and its event with it; it clears its Instance
  // when it does.
  if (subscribedTo_ != FirebaseSdk::Instance) onReady_.Release();
  onReady_.Reset();
  subscribedTo_ = nullptr;
  // One listener object carries both handlers, so one removal unhooks both.
  if (auto* push = engine().services().push) push->RemoveListener(this);
}

void FirebasePushNotification::OnFirebaseInitialized() {
  if (auto* push = engine().services().push) push->AddListener(this);
}

void FirebasePushNotification::OnTokenReceived(const std::string&) {}

void FirebasePushNotification::OnMessageReceived(const engine::PushMessage&) {}

}  // namespace SDK::Analytics
