// FirebasePushNotification: hooks the push-messaging service's token and message events once
// the app platform is usable. The handlers do nothing: tokens and messages arrive and are
// left for whoever wants to act on them.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/services/analytics_platform_service.h"

namespace SDK::Analytics {

class FirebaseSdk;

class FirebasePushNotification : public engine::Component, public engine::PushMessageListener {
 public:
  void Start() override;
  void OnDestroy() override;

  void OnTokenReceived(const std::string& token) override;
  void OnMessageReceived(const engine::PushMessage& e) override;

 private:
  void OnFirebaseInitialized();  // on the dependency check's worker thread
  FirebaseSdk* subscribedTo_ = nullptr;  // the owner of onReady_'s event
  engine::Connection onReady_;
};

}  // namespace SDK::Analytics
