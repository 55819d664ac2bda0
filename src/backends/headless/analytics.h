// Headless analytics platform, first analytics service, push messaging and second
// analytics service. Every call is recorded.
//
// The dependency check runs on a real worker thread, as on a device, so its continuation
// never runs on the main thread; but the worker only answers when released (by the
// scheduler after the scripted delay, or by WaitForCompletion), and the releasing thread
// waits until the continuation has run. A run therefore repeats exactly.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/scheduler.h"
#include "engine/services/ad_mediation_service.h"
#include "engine/services/analytics_platform_service.h"
#include "engine/services/second_analytics_service.h"

namespace engine {

class HeadlessAnalyticsPlatform : public AnalyticsPlatform {
 public:
  explicit HeadlessAnalyticsPlatform(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}
  ~HeadlessAnalyticsPlatform() override;  // abandons unanswered checks: they never complete

  Task<DependencyStatus> CheckAndFixDependencies() override;
  void ObtainDefaultApp() override { calls_.Add("ObtainDefaultApp"); }
  void SetLogLevel(PlatformLogLevel level) override;

  // The status of checks answered from now on, and when a check answers (kNever: only
  // through WaitForCompletion).
  void SetDependencyOutcome(DependencyStatus status, double delaySeconds = 0);
  // Answers every pending check and returns once their continuations have run.
  std::size_t WaitForCompletion();

  const CallLog& calls() const { return calls_; }

 private:
  struct Check;
  void Answer(const std::shared_ptr<Check>& check);

  HeadlessScheduler& scheduler_;
  CallLog calls_;
  std::mutex mutex_;
  DependencyStatus outcome_ = DependencyStatus::Available;
  double delay_ = 0;
  std::vector<std::shared_ptr<Check>> pending_;
};

struct AnalyticsEventRecord {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

class HeadlessAnalyticsService : public AnalyticsService {
 public:
  void SetCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;

  bool CollectionEnabled() const;
  std::vector<AnalyticsEventRecord> Events() const;

  // Called with every event once it is recorded, on the logging thread, outside the lock (for
  // tools that stream what the service receives). Null: none.
  using Observer = std::function<void(const AnalyticsEventRecord&)>;
  void SetObserver(Observer observer);

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  std::vector<AnalyticsEventRecord> events_;
  Observer observer_;
};

class HeadlessPushMessaging : public PushMessaging {
 public:
  void AddListener(PushMessageListener* listener) override;
  void RemoveListener(PushMessageListener* listener) override;

  // Delivered on the calling thread, to the listeners subscribed at the call.
  void DeliverToken(const std::string& token);
  void DeliverMessage(const PushMessage& message);

  std::size_t ListenerCount() const;
  const CallLog& calls() const { return calls_; }

 private:
  std::vector<PushMessageListener*> Snapshot() const;
  mutable std::mutex mutex_;
  std::vector<PushMessageListener*> listeners_;
  CallLog calls_;
};

struct SecondAnalyticsRecord {
  enum class Op {
    Initialize,
    RequestTrackingAuthorization,
    Progression,
    Design,
    SubscribeAdImpressions,
    AdRevenue,  // an impression the service took from the ad-mediation service itself
  } op = Op::Initialize;
  ProgressionStatus status = ProgressionStatus::Start;  // Progression
  std::string text;                 // progression, design event name, or impression's ad unit
  std::vector<DesignField> fields;  // Design; AdRevenue: "revenue" when reported
  bool merge = false;               // Design
};

class HeadlessSecondAnalytics : public SecondAnalyticsService {
 public:
  // `ads` is where SubscribeAdImpressions listens; null: nowhere.
  HeadlessSecondAnalytics(HeadlessScheduler& scheduler, AdMediation* ads)
      : scheduler_(scheduler), ads_(ads) {}

  void Initialize() override;
  void RequestTrackingAuthorization(std::function<void(TrackingAuthorization)> answer) override;
  void NewProgressionEvent(ProgressionStatus status, const std::string& progression) override;
  void NewDesignEvent(const std::string& eventName, const std::vector<DesignField>& fields,
                      bool mergeFields) override;
  void SubscribeAdImpressions() override;

  void SetTrackingAnswer(TrackingAuthorization answer) { answer_ = answer; }
  std::vector<SecondAnalyticsRecord> Records() const;

  // Called with every record once it is recorded, on the calling thread.
  using Observer = std::function<void(const SecondAnalyticsRecord&)>;
  void SetObserver(Observer observer);

 private:
  void Record(SecondAnalyticsRecord record);
  HeadlessScheduler& scheduler_;
  AdMediation* ads_;
  TrackingAuthorization answer_ = TrackingAuthorization::Authorized;
  mutable std::mutex mutex_;
  std::vector<SecondAnalyticsRecord> records_;
  Observer observer_;
};

}  // namespace engine
