// The headless second analytics service: every call is recorded, and the ad impressions it
// subscribed to arrive as records too.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/ad_mediation_service.h"
#include "engine/services/second_analytics_service.h"

namespace backends::headless {

struct SecondAnalyticsRecord {
  enum class Op {
    Initialize,
    RequestTrackingAuthorization,
    Progression,
    Design,
    SubscribeAdImpressions,
    AdRevenue,  // an impression the service took from the ad-mediation service itself
  } op = Op::Initialize;
  engine::ProgressionStatus status = engine::ProgressionStatus::Start;  // Progression
  std::string text;  // progression, design event name, or impression's ad unit
  std::vector<engine::DesignField> fields;  // Design; AdRevenue: "revenue" when reported
  bool merge = false;                       // Design
};

class HeadlessSecondAnalytics : public engine::SecondAnalyticsService {
 public:
  // `ads` is where SubscribeAdImpressions listens; null: nowhere.
  HeadlessSecondAnalytics(HeadlessScheduler& scheduler, engine::AdMediation* ads)
      : scheduler_(scheduler), ads_(ads) {}

  void Initialize() override;
  void RequestTrackingAuthorization(
      std::function<void(engine::TrackingAuthorization)> answer) override;
  void NewProgressionEvent(engine::ProgressionStatus status,
                           const std::string& progression) override;
  void NewDesignEvent(const std::string& eventName, const std::vector<engine::DesignField>& fields,
                      bool mergeFields) override;
  void SubscribeAdImpressions() override;

  void SetTrackingAnswer(engine::TrackingAuthorization answer) { answer_ = answer; }
  std::vector<SecondAnalyticsRecord> Records() const;

  // Called with every record once it is recorded, on the calling thread.
  using Observer = std::function<void(const SecondAnalyticsRecord&)>;
  void SetObserver(Observer observer);

 private:
  void Record(SecondAnalyticsRecord record);
  HeadlessScheduler& scheduler_;
  engine::AdMediation* ads_;
  engine::TrackingAuthorization answer_ = engine::TrackingAuthorization::Authorized;
  mutable std::mutex mutex_;
  std::vector<SecondAnalyticsRecord> records_;
  Observer observer_;
};

}  // namespace backends::headless
