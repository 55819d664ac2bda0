/*
 * Plays both the configuration server and the client's storage. Values move from server_ to
 * fetched_ in Fetch and from fetched_ to active_ in Activate, while reads look in active_ first
 * and then in defaults_. SetDefaults, Fetch and Activate do their work in scheduler steps, so
 * nothing changes until an Advance runs them. Those steps release the mutex before completing
 * their task, since code woken by it may read values here.
 */
#include "backends/headless/headless_remote_config.h"

#include <set>

namespace backends::headless {

engine::Task<engine::Unit> HeadlessRemoteConfig::SetDefaults(
    const std::map<std::string, std::string>& defaults) {
  calls_.Add("SetDefaults", std::to_string(defaults.size()) + " keys");
  engine::TaskSource<engine::Unit> source;
  // The map is captured by value because the caller's may be gone when the step runs. It replaces
  // the earlier defaults whole rather than merging with them.
  scheduler_.After(0, [this, source, defaults]() mutable {
    std::unique_lock lock(mutex_);
    if (defaultsFail_) {
      lock.unlock();
      source.SetException(RemoteConfigError("remote config: defaults were not taken"));
      return;
    }
    defaults_ = defaults;
    lock.unlock();
    source.SetResult(engine::Unit{});
  });
  return source.GetTask();
}

engine::Task<engine::Unit> HeadlessRemoteConfig::Fetch(double cacheExpirationSeconds) {
  calls_.Add("Fetch", std::to_string(cacheExpirationSeconds));
  engine::TaskSource<engine::Unit> source;
  double delay;
  {
    std::lock_guard lock(mutex_);
    // Freshness counts from the last successful fetch, and an expiration of 0 always fetches. With
    // a success at 100 and an expiration of 60, a call at 130 is answered from the cache, while
    // one at 160 fetches again because 60 is not below 60.
    const bool cacheFresh = cacheExpirationSeconds > 0 && lastSuccess_ &&
                            scheduler_.Now() - *lastSuccess_ < cacheExpirationSeconds;
    delay = fetchDelay_;
    if (cacheFresh) {
      // A cached answer skips the scripted delay and outcome and leaves lastStatus_ and fetched_
      // as they were.
      scheduler_.After(0, [source]() mutable { source.SetResult(engine::Unit{}); });
      return source.GetTask();
    }
  }
  // The delay was fixed at the call, but outcome_ and server_ are read when the step runs, so
  // scripting them in between still affects this fetch. With an infinite delay the scheduler drops
  // the step and the task stays pending.
  scheduler_.After(delay, [this, source]() mutable {
    std::unique_lock lock(mutex_);
    lastStatus_ = outcome_;
    if (outcome_ == engine::FetchStatus::Success) {
      fetched_ = server_;
      lastSuccess_ = scheduler_.Now();
      lock.unlock();
      source.SetResult(engine::Unit{});
      return;
    }
    // Copied while locked, for use in the message after unlocking. A failed fetch keeps values
    // fetched earlier, which can still be activated.
    const engine::FetchStatus status = outcome_;
    lock.unlock();
    source.SetException(RemoteConfigError(std::string("remote config fetch did not succeed: ") +
                                          engine::FetchStatusName(status)));
  });
  return source.GetTask();
}

engine::FetchStatus HeadlessRemoteConfig::LastFetchStatus() const {
  std::lock_guard lock(mutex_);
  return lastStatus_;
}

engine::Task<bool> HeadlessRemoteConfig::Activate() {
  calls_.Add("Activate");
  engine::TaskSource<bool> source;
  scheduler_.After(0, [this, source]() mutable {
    std::unique_lock lock(mutex_);
    if (activateFails_) {
      lock.unlock();
      source.SetException(RemoteConfigError("remote config: activation failed"));
      return;
    }
    // Judged when the step runs, so a Fetch with no delay queued just before this call is already
    // counted.
    const bool activated = fetched_.has_value();
    if (activated) {
      active_ = std::move(*fetched_);
      // A moved-from optional still holds a value; without the reset, a second Activate would
      // report true and replace active_ with the leftover map.
      fetched_.reset();
    }
    lock.unlock();
    source.SetResult(activated);
  });
  return source.GetTask();
}

std::vector<std::string> HeadlessRemoteConfig::Keys() const {
  std::lock_guard lock(mutex_);
  // The set merges keys found in both maps and returns them sorted, each once.
  std::set<std::string> keys;
  for (const auto& [key, value] : defaults_) keys.insert(key);
  for (const auto& [key, value] : active_) keys.insert(key);
  return {keys.begin(), keys.end()};
}

std::map<std::string, std::string> HeadlessRemoteConfig::AllValues() const {
  std::lock_guard lock(mutex_);
  auto values = defaults_;
  // Active values overwrite defaults, matching the precedence in Value.
  for (const auto& [key, value] : active_) values[key] = value;
  return values;
}

std::string HeadlessRemoteConfig::Value(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  // An unknown key reads as an empty string, the same as a key whose value is empty.
  return {};
}

void HeadlessRemoteConfig::SetServerValues(std::map<std::string, std::string> values) {
  std::lock_guard lock(mutex_);
  server_ = std::move(values);
}

void HeadlessRemoteConfig::SetFetchOutcome(engine::FetchStatus status, double delaySeconds) {
  std::lock_guard lock(mutex_);
  outcome_ = status;
  fetchDelay_ = delaySeconds;
}

void HeadlessRemoteConfig::SetActiveValues(std::map<std::string, std::string> values) {
  std::lock_guard lock(mutex_);
  active_ = std::move(values);
}

void HeadlessRemoteConfig::SetDefaultsFail(bool fail) {
  std::lock_guard lock(mutex_);
  defaultsFail_ = fail;
}

void HeadlessRemoteConfig::SetActivateFails(bool fail) {
  std::lock_guard lock(mutex_);
  activateFails_ = fail;
}

}  // namespace backends::headless
