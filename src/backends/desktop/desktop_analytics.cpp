/*
 * Turns analytics calls into rows for an event store and answers the platform's dependency check
 * without a real platform. Both services build a list of named parameters and pass it to one
 * helper, which tags the event "first" or "second" and enqueues it. The second service can also
 * listen to ad impressions and record those that carry data. A dependency check starts a worker
 * that sleeps until a step posted to the dispatcher releases it, or until shutdown abandons it and
 * joins the thread.
 */
#include "backends/desktop/desktop_analytics.h"

#include <condition_variable>

#include "engine/log.h"

namespace engine {
namespace {

// With no store the event is dropped. A standard exception from the enqueue is logged here, so it
// does not reach the game code or ad listener that raised the event.
void Store(EventStore* store, std::string_view service, const std::string& name,
           const std::vector<EventParam>& params) {
  if (store == nullptr) return;
  try {
    store->Enqueue(service, name, params);  // written by the store's thread, in order
  } catch (const std::exception& e) {
    Log::Error(std::string("analytics: ") + e.what());
  }
}

std::string ProgressionName(ProgressionStatus status) {
  return AsciiLower(EnumName(status));  // "complete"
}

}  // namespace

// `state` leaves Waiting once: the posted step and Shutdown each change it only while it is
// Waiting, so whichever comes first decides whether the task gets a result.
struct DesktopAnalyticsPlatform::Check {
  TaskSource<DependencyStatus> source;
  DependencyStatus status = DependencyStatus::Available;
  std::mutex mutex;
  std::condition_variable wake;
  enum class State { Waiting, Released, Abandoned } state = State::Waiting;
  std::thread worker;
};

DesktopAnalyticsPlatform::DesktopAnalyticsPlatform(Dispatcher& dispatcher, DependencyStatus outcome)
    : dispatcher_(dispatcher), outcome_(outcome) {}

DesktopAnalyticsPlatform::~DesktopAnalyticsPlatform() { Shutdown(); }

void DesktopAnalyticsPlatform::Shutdown() {
  std::vector<std::shared_ptr<Check>> checks;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    // Taking the list leaves it empty, so a repeated call has nothing to join. The joins happen
    // outside `mutex_` because a continuation on a worker may call a method here that locks it.
    checks.swap(checks_);
  }
  for (auto& check : checks) {
    {
      std::lock_guard lock(check->mutex);
      if (check->state == Check::State::Waiting) check->state = Check::State::Abandoned;
    }
    check->wake.notify_one();
    check->worker.join();
  }
}

Task<DependencyStatus> DesktopAnalyticsPlatform::CheckAndFixDependencies() {
  auto check = std::make_shared<Check>();
  {
    std::lock_guard lock(mutex_);
    // Tested under the same lock as the insertion, so no check can join the list after Shutdown
    // has emptied it.
    if (shutDown_) return check->source.GetTask();  // never completes
    check->status = outcome_;
    checks_.push_back(check);
  }
  Task<DependencyStatus> task = check->source.GetTask();
  // The worker holds a plain pointer: the check lives in checks_ until the worker is joined.
  Check* raw = check.get();
  check->worker = std::thread([raw] {
    std::unique_lock lock(raw->mutex);
    // The predicate covers a release that comes before the worker starts waiting, as well as
    // spurious wake-ups.
    raw->wake.wait(lock, [raw] { return raw->state != Check::State::Waiting; });
    if (raw->state == Check::State::Abandoned) return;
    const DependencyStatus status = raw->status;
    lock.unlock();
    raw->source.SetResult(status);  // continuations run here, on the worker
  });
  // The weak pointer lets this step outlive the check: if it runs after Shutdown dropped the
  // check, it does nothing.
  dispatcher_.Post([weak = std::weak_ptr<Check>(check)] {
    auto check = weak.lock();
    if (!check) return;
    {
      std::lock_guard lock(check->mutex);
      if (check->state == Check::State::Waiting) check->state = Check::State::Released;
    }
    check->wake.notify_one();
  });
  return task;
}

void DesktopAnalyticsPlatform::ObtainDefaultApp() { defaultApp_ = true; }

void DesktopAnalyticsPlatform::SetLogLevel(PlatformLogLevel level) { logLevel_ = level; }

void DesktopAnalyticsPlatform::SetDependencyOutcome(DependencyStatus status) {
  std::lock_guard lock(mutex_);
  outcome_ = status;
}

void DesktopAnalyticsService::SetCollectionEnabled(bool enabled) { enabled_ = enabled; }

void DesktopAnalyticsService::LogEvent(const std::string& name,
                                       const std::vector<AnalyticsParameter>& parameters) {
  if (!enabled_) {
    // The exchange returns the old flag, so only the first dropped event logs the message.
    if (!toldDisabled_.exchange(true))
      Log::Info("analytics: collection is disabled; events are not recorded");
    return;
  }
  std::vector<EventParam> params;
  params.reserve(parameters.size());
  for (const auto& parameter : parameters) {
    EventParam param{parameter.name, {}};
    std::visit([&](const auto& value) { param.value = value; }, parameter.value);
    params.push_back(std::move(param));
  }
  Store(store_, "first", name, params);
}

struct DesktopSecondAnalytics::Sink {
  EventStore* store;
};

DesktopSecondAnalytics::DesktopSecondAnalytics(EventStore* store, Dispatcher& dispatcher,
                                               AdMediation* ads)
    : sink_(std::make_shared<Sink>(Sink{store})), dispatcher_(dispatcher), ads_(ads) {}

void DesktopSecondAnalytics::Initialize() { initialized_ = true; }

void DesktopSecondAnalytics::RequestTrackingAuthorization(
    std::function<void(TrackingAuthorization)> answer) {
  dispatcher_.Post([answer = std::move(answer)] {
    if (answer) answer(TrackingAuthorization::NotDetermined);
  });
}

void DesktopSecondAnalytics::NewProgressionEvent(ProgressionStatus status,
                                                 const std::string& progression) {
  // For example, Complete with "level_3" is stored as "progression:complete" with the parameter
  // progression = "level_3".
  Store(sink_->store, "second", "progression:" + ProgressionName(status),
        {{"progression", progression}});
}

void DesktopSecondAnalytics::NewDesignEvent(const std::string& eventName,
                                            const std::vector<DesignField>& fields, bool) {
  std::vector<EventParam> params;
  params.reserve(fields.size());
  for (const auto& field : fields) params.push_back({field.name, field.value});
  Store(sink_->store, "second", eventName, params);
}

void DesktopSecondAnalytics::SubscribeAdImpressions() {
  // A second subscription would record each impression twice.
  if (ads_ == nullptr || subscribed_) return;
  subscribed_ = true;
  ads_->AddImpressionListener(
      [weak = std::weak_ptr<Sink>(sink_)](const std::optional<ImpressionData>& impression) {
        auto sink = weak.lock();
        // Ends quietly once the service, which owns the sink, is gone, or when the impression came
        // without data.
        if (!sink || !impression) return;
        std::vector<EventParam> params{{"ad_network", impression->adNetwork},
                                       {"ad_unit", impression->adUnit},
                                       {"instance_name", impression->instanceName}};
        // An absent revenue is left out rather than stored as zero.
        if (impression->revenue) params.push_back({"revenue", *impression->revenue});
        if (impression->lifetimeRevenue)
          params.push_back({"lifetime_revenue", *impression->lifetimeRevenue});
        Store(sink->store, "second", "ad_revenue", params);
      });
}

}  // namespace engine
