/*
 * Connects the game's analytics events to the platform's analytics service once the platform's
 * dependency check has passed. Start launches the check, its continuation runs on a worker thread,
 * and success hooks the TarvoAnalytics event and tells listeners that the platform is ready. From
 * then on each event is converted to the service's parameter type and sent. The Life mutex is held
 * for the whole continuation, so OnDestroy and the worker never work on the connection together.
 */
#include "analytics/firebase_sdk.h"

#include <exception>
#include <string>

#include "analytics/tarvo_analytics.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace SDK::Analytics {

using Tarvo::SDK::Internal::TarvoAnalytics;
using Tarvo::SDK::Internal::TarvoEvent;

namespace {

void LogUnresolved(std::string_view reason) {
  engine::Log::Error("Firebase: Could not resolve all Firebase dependencies: " +
                     std::string(reason));
}

}  // namespace

// Made in the constructor, so OnDestroy can lock it even if Start never ran.
FirebaseSdk::FirebaseSdk() : life_(std::make_shared<Life>()) { life_->owner = this; }

void FirebaseSdk::Awake() { Instance = this; }

void FirebaseSdk::Start() { InitializeFirebase(); }

void FirebaseSdk::OnDestroy() {
  {
    std::lock_guard lock(life_->mutex);  // waits for a continuation that is running
    life_->owner = nullptr;
  }
  // A late continuation finds the owner gone: the worker no longer touches the connection.
  onLogEvent_.Reset();
  // FirebasePushNotification compares Instance with the pointer it kept to learn whether this
  // component and its event are gone.
  if (Instance == this) Instance = nullptr;
}

void FirebaseSdk::InitializeFirebase() {
  engine::AnalyticsPlatform* platform = engine().services().analyticsPlatform;
  if (platform == nullptr) return;
  // The continuation keeps only a weak pointer, so a check that finishes late does not keep Life
  // in memory.
  std::weak_ptr<Life> weak = life_;
  platform->CheckAndFixDependencies().ContinueWith(
      [weak](const engine::Task<engine::DependencyStatus>& check) {
        auto life = weak.lock();
        if (!life) return;
        std::lock_guard lock(life->mutex);
        if (life->owner == nullptr) return;
        // Nothing may escape onto the worker thread: an error here would end the process.
        try {
          life->owner->OnDependenciesChecked(check);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Firebase: start-up failed: ") + e.what());
        } catch (...) {
          engine::Log::Error("Firebase: start-up failed");
        }
      });
}

// On the worker thread.
void FirebaseSdk::OnDependenciesChecked(const engine::Task<engine::DependencyStatus>& check) {
  auto& services = engine().services();
  if (services.analytics) services.analytics->SetCollectionEnabled(true);
  engine::DependencyStatus status;
  try {
    // A failed check surfaces here as an exception, which is logged apart from a check that
    // finished with an unusable status.
    status = check.Result();
  } catch (const std::exception& e) {
    LogUnresolved(e.what());  // the check itself failed: no status to name
    return;
  }
  if (status != engine::DependencyStatus::Available) {
    LogUnresolved(engine::DependencyStatusName(status));
    return;
  }
  engine::Log::Info(std::string("dep") + engine::DependencyStatusName(status));
  if (services.analyticsPlatform) {
    services.analyticsPlatform->ObtainDefaultApp();
    services.analyticsPlatform->SetLogLevel(engine::PlatformLogLevel::Debug);
  }
  // Hooked only after the status is Available, so events raised earlier are not forwarded from
  // here.
  onLogEvent_ = engine::Connection(
      TarvoAnalytics::OnLogEvent,
      TarvoAnalytics::LogEventListener::Bind<&FirebaseSdk::OnLogEvent>(this));
  // Listeners run on this worker thread with the Life mutex held, and OnDestroy waits until they
  // return, so they should be short.
  onFirebaseInitialized_.Raise();
}

// The result can be shorter than the input, because values of other kinds are skipped together
// with their names.
std::vector<engine::AnalyticsParameter> FirebaseSdk::ConvertParameters(const ParamMap& params) {
  std::vector<engine::AnalyticsParameter> out;
  out.reserve(params.Size());
  for (const auto& [name, value] : params) {
    switch (value.kind()) {
      case ParamValue::Kind::Text:
        out.push_back({name, value.AsText()});
        break;
      case ParamValue::Kind::Int64:
        out.push_back({name, value.AsInt64()});
        break;
      case ParamValue::Kind::Double:
        out.push_back({name, value.AsDouble()});
        break;
      case ParamValue::Kind::Int32:
        // Widened so that both integer kinds reach the service as one type: a 32-bit 7 is sent as
        // a 64-bit 7.
        out.push_back({name, static_cast<std::int64_t>(value.AsInt32())});
        break;
      default:
        break;  // absent, or a kind the service cannot take
    }
  }
  return out;
}

void FirebaseSdk::OnLogEvent(const TarvoEvent& eventData) {
  engine::Log::Info("fire " + eventData.EventName);
  auto parameters = ConvertParameters(eventData.EventParams);
  // Looked up for each event; with no service the event leaves only its log line.
  if (auto* analytics = engine().services().analytics)
    analytics->LogEvent(eventData.EventName, parameters);
}

}  // namespace SDK::Analytics
