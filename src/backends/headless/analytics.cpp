/*
 * Stands in for the analytics platform, the event service, push messaging and a second analytics
 * service, recording what the game does and answering as a test has set up. A dependency check
 * waits in a pending list until the scheduler or WaitForCompletion answers it; where threads
 * exist, its task completes on a worker thread. Reports go straight to listeners and observers on
 * the calling thread. These are copied under the mutex and called after it is released, so a
 * callback may call back into the same object.
 */
#include "backends/headless/analytics.h"

#include <algorithm>

#include "engine/worker.h"

namespace engine {

// Shared by the platform, which keeps it in its pending list, and by the worker's closure. The
// mutex guards state and status; the worker sleeps until state leaves Waiting.
struct HeadlessAnalyticsPlatform::Check {
  TaskSource<DependencyStatus> source;
  std::mutex mutex;
  std::condition_variable wake;
  enum class State { Waiting, Answered, Abandoned } state = State::Waiting;
  DependencyStatus status = DependencyStatus::Available;
  std::thread worker;
};

// Checks still pending are abandoned: their workers wake, return without setting a result and are
// joined, so those tasks are not completed here. The list is swapped out first so that mutex_ is
// not held during the joins.
HeadlessAnalyticsPlatform::~HeadlessAnalyticsPlatform() {
  std::vector<std::shared_ptr<Check>> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(pending_);
  }
  for (auto& check : pending) {
    {
      std::lock_guard lock(check->mutex);
      check->state = Check::State::Abandoned;
    }
    check->wake.notify_one();
    if (check->worker.joinable()) check->worker.join();
  }
}

Task<DependencyStatus> HeadlessAnalyticsPlatform::CheckAndFixDependencies() {
  calls_.Add("CheckAndFixDependencies");
  auto check = std::make_shared<Check>();
  // Without threads (the browser build) the answer completes the check on the releasing thread.
  if (Worker::ThreadsAvailable())
    check->worker = std::thread([check] {
      std::unique_lock lock(check->mutex);
      check->wake.wait(lock, [&] { return check->state != Check::State::Waiting; });
      if (check->state == Check::State::Abandoned) return;
      const DependencyStatus status = check->status;
      // Unlocked before the result is set, so that whatever SetResult runs does not run under the
      // check's mutex.
      lock.unlock();
      check->source.SetResult(status);
    });
  double delay;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(check);
    delay = delay_;
  }
  // The scheduled callback holds the check weakly. Once it has been answered or the platform
  // destroyed, the lock fails and the callback does not touch this.
  std::weak_ptr<Check> weak = check;
  scheduler_.After(delay, [this, weak] {
    if (auto check = weak.lock()) Answer(check);
  });
  return check->source.GetTask();
}

void HeadlessAnalyticsPlatform::SetLogLevel(PlatformLogLevel level) {
  calls_.Add("SetLogLevel", std::to_string(static_cast<int>(level)));
}

// The delay is read when a check starts, the status when it is answered. Changing both while a
// check is pending therefore changes its answer but not its timing.
void HeadlessAnalyticsPlatform::SetDependencyOutcome(DependencyStatus status, double delaySeconds) {
  std::lock_guard lock(mutex_);
  outcome_ = status;
  delay_ = delaySeconds;
}

void HeadlessAnalyticsPlatform::Answer(const std::shared_ptr<Check>& check) {
  DependencyStatus status;
  {
    std::lock_guard lock(mutex_);
    // Removal from the list decides who answers: the scheduler's callback and WaitForCompletion
    // may both arrive here with the same check, and the second finds it gone.
    auto it = std::find(pending_.begin(), pending_.end(), check);
    if (it == pending_.end()) return;  // answered already
    pending_.erase(it);
    status = outcome_;
  }
  {
    std::lock_guard lock(check->mutex);
    check->status = status;
    check->state = Check::State::Answered;
  }
  // No worker was started, so the result is set on this thread. Otherwise the join below makes
  // Answer return only after the worker has set it.
  if (!check->worker.joinable()) {
    check->source.SetResult(status);
    return;
  }
  check->wake.notify_one();
  check->worker.join();
}

std::size_t HeadlessAnalyticsPlatform::WaitForCompletion() {
  std::vector<std::shared_ptr<Check>> pending;
  {
    std::lock_guard lock(mutex_);
    // Copied, not swapped, because Answer must still find each check in pending_. The returned
    // count is that of this copy.
    pending = pending_;
  }
  for (auto& check : pending) Answer(check);
  return pending.size();
}

void HeadlessAnalyticsService::SetCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

// The event is recorded and observed whether or not collection is enabled; the flag is only stored
// for CollectionEnabled to report.
void HeadlessAnalyticsService::LogEvent(const std::string& name,
                                        const std::vector<AnalyticsParameter>& parameters) {
  Observer observer;
  {
    std::lock_guard lock(mutex_);
    events_.push_back({name, parameters});
    observer = observer_;
  }
  if (observer) observer(AnalyticsEventRecord{name, parameters});
}

void HeadlessAnalyticsService::SetObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

bool HeadlessAnalyticsService::CollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

std::vector<AnalyticsEventRecord> HeadlessAnalyticsService::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void HeadlessPushMessaging::AddListener(PushMessageListener* listener) {
  calls_.Add("AddListener");
  std::lock_guard lock(mutex_);
  listeners_.push_back(listener);
}

void HeadlessPushMessaging::RemoveListener(PushMessageListener* listener) {
  calls_.Add("RemoveListener");
  std::lock_guard lock(mutex_);
  // Searches from the back, so a listener added twice loses its latest registration: removing A
  // from A, B, A leaves A, B. std::next(it).base() is the forward iterator to the element that it
  // refers to. An unknown listener changes nothing.
  auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
  if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

// Delivery walks this copy, so listeners may add or remove themselves during a callback. One
// removed midway is still called in that round and must stay alive until it ends.
std::vector<PushMessageListener*> HeadlessPushMessaging::Snapshot() const {
  std::lock_guard lock(mutex_);
  return listeners_;
}

void HeadlessPushMessaging::DeliverToken(const std::string& token) {
  for (auto* listener : Snapshot()) listener->OnTokenReceived(token);
}

void HeadlessPushMessaging::DeliverMessage(const PushMessage& message) {
  for (auto* listener : Snapshot()) listener->OnMessageReceived(message);
}

std::size_t HeadlessPushMessaging::ListenerCount() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

namespace {

SecondAnalyticsRecord Make(SecondAnalyticsRecord::Op op, std::string text = {}) {
  SecondAnalyticsRecord record;
  record.op = op;
  record.text = std::move(text);
  return record;
}

}  // namespace

// Stored before the observer runs, so an observer that calls Records() already finds the new
// entry.
void HeadlessSecondAnalytics::Record(SecondAnalyticsRecord record) {
  Observer observer;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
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
    std::function<void(TrackingAuthorization)> answer) {
  Record(Make(SecondAnalyticsRecord::Op::RequestTrackingAuthorization));
  // The answer is fixed at the time of the request, and the callback captures no pointer to this
  // object.
  scheduler_.After(0, [answer = std::move(answer), given = answer_] {
    if (answer) answer(given);
  });
}

void HeadlessSecondAnalytics::NewProgressionEvent(ProgressionStatus status,
                                                  const std::string& progression) {
  auto record = Make(SecondAnalyticsRecord::Op::Progression, progression);
  record.status = status;
  Record(std::move(record));
}

void HeadlessSecondAnalytics::NewDesignEvent(const std::string& eventName,
                                             const std::vector<DesignField>& fields,
                                             bool mergeFields) {
  auto record = Make(SecondAnalyticsRecord::Op::Design, eventName);
  record.fields = fields;
  record.merge = mergeFields;
  Record(std::move(record));
}

void HeadlessSecondAnalytics::SubscribeAdImpressions() {
  Record(Make(SecondAnalyticsRecord::Op::SubscribeAdImpressions));
  if (ads_ == nullptr) return;
  // The listener captures this, so the object must outlive the ad service's last impression
  // report. An empty impression is skipped; one without revenue is still recorded, with no revenue
  // field.
  ads_->AddImpressionListener([this](const std::optional<ImpressionData>& impression) {
    if (!impression) return;
    auto record = Make(SecondAnalyticsRecord::Op::AdRevenue, impression->adUnit);
    if (impression->revenue) record.fields.push_back({"revenue", *impression->revenue});
    Record(std::move(record));
  });
}

}  // namespace engine
