// Desktop analytics: the platform bootstrap and the two analytics services, which write what
// they receive to the local event store (backends/desktop/event_store.h).
//
// Rows the services write (service, name, params):
//   first service   "first", the event name, its parameters as given ("text", "int64",
//                   "double"); nothing is written while collection is disabled (the default,
//                   until the app enables it).
//   second service  "second", and
//                   - a progression event: name "progression:start", "progression:complete"
//                     or "progression:fail", one "progression" text parameter;
//                   - a design event: its event name, its custom fields with their kinds
//                     (a field without a value is kind "none"); there are no global fields
//                     on the desktop, so the merge flag changes nothing and is not stored;
//                   - after SubscribeAdImpressions, each impression the ad-mediation service
//                     reports: name "ad_revenue", "ad_network", "ad_unit", "instance_name"
//                     (text) and "revenue", "lifetime_revenue" (double, when reported).
// A store that cannot take a row is logged as an error; the caller never sees it fail, so an
// analytics fault cannot break the game path that raised the event.
//
// The dependency check completes on a worker thread of its own. The worker waits until the
// main thread has drained its dispatcher once after the request: by then the caller has
// attached its continuation, which therefore always runs on the worker, never inline.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/desktop/event_store.h"
#include "engine/dispatcher.h"
#include "engine/services/ad_mediation_service.h"
#include "engine/services/analytics_platform_service.h"
#include "engine/services/second_analytics_service.h"

namespace engine {

class DesktopAnalyticsPlatform : public AnalyticsPlatform {
 public:
  explicit DesktopAnalyticsPlatform(Dispatcher& dispatcher,
                                    DependencyStatus outcome = DependencyStatus::Available);
  ~DesktopAnalyticsPlatform() override;  // runs Shutdown

  // Checks still waiting are abandoned (they never complete) and running ones are joined;
  // checks asked for afterwards never complete. Idempotent.
  void Shutdown();

  Task<DependencyStatus> CheckAndFixDependencies() override;
  void ObtainDefaultApp() override;
  void SetLogLevel(PlatformLogLevel level) override;

  // The status that checks requested from now on report.
  void SetDependencyOutcome(DependencyStatus status);
  bool HasDefaultApp() const { return defaultApp_; }
  PlatformLogLevel LogLevel() const { return logLevel_; }

 private:
  struct Check;
  Dispatcher& dispatcher_;
  std::mutex mutex_;
  DependencyStatus outcome_;
  std::vector<std::shared_ptr<Check>> checks_;
  bool shutDown_ = false;  // guarded by mutex_
  std::atomic<bool> defaultApp_{false};
  std::atomic<PlatformLogLevel> logLevel_{PlatformLogLevel::Info};
};

class DesktopAnalyticsService : public AnalyticsService {
 public:
  explicit DesktopAnalyticsService(EventStore* store) : store_(store) {}  // null: no store

  void SetCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;
  bool CollectionEnabled() const { return enabled_; }

 private:
  EventStore* store_;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> toldDisabled_{false};
};

class DesktopSecondAnalytics : public SecondAnalyticsService {
 public:
  // `store` null: nothing is kept. `ads` null: SubscribeAdImpressions listens nowhere.
  DesktopSecondAnalytics(EventStore* store, Dispatcher& dispatcher, AdMediation* ads);

  void Initialize() override;
  // There is no tracking prompt on the desktop: the answer is NotDetermined (nobody was
  // asked), delivered through the dispatcher.
  void RequestTrackingAuthorization(std::function<void(TrackingAuthorization)> answer) override;
  void NewProgressionEvent(ProgressionStatus status, const std::string& progression) override;
  void NewDesignEvent(const std::string& eventName, const std::vector<DesignField>& fields,
                      bool mergeFields) override;
  void SubscribeAdImpressions() override;  // once; later calls add nothing

  bool Initialized() const { return initialized_; }

 private:
  struct Sink;  // outlives this object inside the ad-mediation service's listener
  std::shared_ptr<Sink> sink_;
  Dispatcher& dispatcher_;
  AdMediation* ads_;
  std::atomic<bool> initialized_{false};
  bool subscribed_ = false;
};

}  // namespace engine
