// FirebaseSdk: brings up the app platform that carries the first analytics service, remote
// configuration and push messaging, and forwards every analytics event to the first service.
//
// Threads: the dependency check completes on a worker thread and its continuation runs
// there (it is not brought back to the main thread): collection is enabled, the platform is
// set up, this component subscribes to the analytics events and OnFirebaseInitialized is
// raised, all on the worker. Listener lists are swapped atomically, so subscribing there is
// safe. Destroying the component while the check is out is safe too: the continuation and
// OnDestroy take the same small lock, and a continuation that finds the component gone does
// nothing. Analytics events are raised on the main thread, so OnLogEvent runs there.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "analytics/tarvo_event.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/services/analytics_platform_service.h"

namespace SDK::Analytics {

class FirebaseSdk : public engine::Component {
 public:
  static inline FirebaseSdk* Instance = nullptr;

  FirebaseSdk();

 private:
  engine::Event<> onFirebaseInitialized_;

 public:
  // Raised once, when the platform's services are usable (on the check's worker thread);
  // never when the dependency check fails.
  const engine::Sink<> OnFirebaseInitialized{onFirebaseInitialized_};

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The first service's parameters for an event's map, in order: text, 64-bit integers
  // (32-bit ones widened) and doubles; absent values and other kinds are dropped.
  static std::vector<engine::AnalyticsParameter> ConvertParameters(const ParamMap& params);

 private:
  struct Life {
    std::mutex mutex;
    FirebaseSdk* owner = nullptr;  // null once destroyed
  };

  void InitializeFirebase();
  void OnDependenciesChecked(const engine::Task<engine::DependencyStatus>& check);
  void OnLogEvent(const Tarvo::SDK::Internal::TarvoEvent& eventData);

  std::shared_ptr<Life> life_;
  engine::Connection onLogEvent_;  // made on the check's worker, under life_->mutex
};

}  // namespace SDK::Analytics
