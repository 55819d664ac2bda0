/*
 * Turns each call to the service, and each ad impression it hears of, into a record. All of them
 * pass through Record, which stores the record under the mutex and then tells the observer. The
 * tracking answer goes back through the scheduler instead, in a later Advance.
 */
#include "backends/headless/headless_second_analytics.h"

#include <optional>
#include <utility>

namespace backends::headless {

namespace {

SecondAnalyticsRecord Make(SecondAnalyticsRecord::Op op, std::string text = {}) {
  SecondAnalyticsRecord record;
  record.op = op;
  record.text = std::move(text);
  return record;
}

}  // namespace

void HeadlessSecondAnalytics::Record(SecondAnalyticsRecord record) {
  Observer observer;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
    // The observer is copied and called after the lock is released, so it may call Records or
    // SetObserver without deadlock. As the record is stored first, Records already includes it by
    // then.
    observer = observer_;
  }
  if (observer) observer(record);
}

void HeadlessSecondAnalytics::SetObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<SecondAnalyticsRecord> HeadlessSecondAnalytics::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void HeadlessSecondAnalytics::Initialize() { Record(Make(SecondAnalyticsRecord::Op::Initialize)); }

void HeadlessSecondAnalytics::RequestTrackingAuthorization(
    std::function<void(engine::TrackingAuthorization)> answer) {
  Record(Make(SecondAnalyticsRecord::Op::RequestTrackingAuthorization));
  // The answer is captured at the request, so a later SetTrackingAnswer affects only later
  // requests. An empty callback is still recorded but gets no reply.
  scheduler_.After(0, [answer = std::move(answer), given = answer_] {
    if (answer) answer(given);
  });
}

void HeadlessSecondAnalytics::NewProgressionEvent(engine::ProgressionStatus status,
                                                  const std::string& progression) {
  auto record = Make(SecondAnalyticsRecord::Op::Progression, progression);
  record.status = status;
  Record(std::move(record));
}

void HeadlessSecondAnalytics::NewDesignEvent(const std::string& eventName,
                                             const std::vector<engine::DesignField>& fields,
                                             bool mergeFields) {
  auto record = Make(SecondAnalyticsRecord::Op::Design, eventName);
  record.fields = fields;
  record.merge = mergeFields;
  Record(std::move(record));
}

void HeadlessSecondAnalytics::SubscribeAdImpressions() {
  Record(Make(SecondAnalyticsRecord::Op::SubscribeAdImpressions));
  // Without an ad service the subscription is recorded and nothing more happens.
  if (ads_ == nullptr) return;
  // The listener holds this object, so impressions must have stopped arriving before it is
  // destroyed. Its records are made on whichever thread reports the impression, and the observer
  // runs there too.
  ads_->AddImpressionListener([this](const std::optional<engine::ImpressionData>& impression) {
    if (!impression) return;
    auto record = Make(SecondAnalyticsRecord::Op::AdRevenue, impression->adUnit);
    // An impression without revenue still gives an AdRevenue record, with empty fields, which
    // keeps it distinct from a reported revenue of zero.
    if (impression->revenue) record.fields.push_back({"revenue", *impression->revenue});
    Record(std::move(record));
  });
}

}  // namespace backends::headless
