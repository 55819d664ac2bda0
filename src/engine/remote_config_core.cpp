/*
 * Moves remote values through three maps: defaults, the last fetched document, and the active
 * values that readers lay over the defaults. Fetch either settles at once from its cache or
 * throttle rules, or marks itself in flight and gets an answer from HTTP or the embedded file.
 * Either answer reaches Finish through the dispatcher, which records the outcome and completes the
 * task shared by waiting callers. A fetched document stays invisible to readers until Activate
 * moves it into the active map. One mutex covers the maps, the status and the fetch bookkeeping,
 * and is released before a task completes or a callback runs.
 */
#include "engine/remote_config_core.h"

#include <set>
#include <utility>

#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/url_policy.h"

namespace engine {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

void RemoteConfigCore::CheckAddress(std::string_view address, std::string_view shown) {
  if (address.empty()) return;
  // The refusal comes back as a reason in words; an empty reason lets the address pass.
  if (const std::string why = ServiceAddressRefusal(address); !why.empty())
    throw std::invalid_argument("remote config address " + Quoted(shown) + " is refused: " + why);
}

std::string RemoteConfigCore::SourceName(std::string_view address, std::string_view shown,
                                         const std::filesystem::path& embeddedFile) {
  return address.empty() ? "embedded server " + Quoted(embeddedFile.string()) : Quoted(shown);
}

RemoteConfigCore::Values RemoteConfigCore::ParseDocument(std::string_view text,
                                                         std::size_t maxBytes) {
  // Texts sit in the one object; a container inside it is refused before it is built.
  return DecodeTextMap(ParseJson(text, "the document", {maxBytes, 1}), "the document");
}

RemoteConfigCore::RemoteConfigCore(Dispatcher& dispatcher, HttpClient* http,
                                   RemoteConfigCoreOptions options)
    : dispatcher_(dispatcher), http_(http), options_(std::move(options)) {}

// Replaces the whole active map; a document fetched but not yet activated stays waiting.
void RemoteConfigCore::Restore(Values active) {
  std::lock_guard lock(mutex_);
  active_ = std::move(active);
}

// Main thread: the answer of a fetch that went out.
void RemoteConfigCore::Finish(FetchStatus outcome, std::optional<Values> values,
                              const std::string& fault) {
  TaskSource<Unit> source;
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    status_ = outcome;
    inFlight_ = false;
    // The source is copied out so that the task completes after the lock is gone: a continuation
    // that reads a value would otherwise block on this non-recursive mutex.
    source = inFlightSource_;
    if (outcome == FetchStatus::Success) {
      // A newer document replaces one that was never activated; the two are not merged. Other
      // outcomes leave the waiting document in place.
      fetched_ = std::move(values);
      count = fetched_ ? fetched_->size() : 0;
      lastSuccess_ = options_.clock();
    } else if (outcome == FetchStatus::Throttled) {
      throttledUntil_ = options_.clock() + options_.throttleSeconds;
    }
  }
  if (outcome == FetchStatus::Success) {
    if (options_.logFetched)
      Log::Info("remote config: " + std::to_string(count) + " values fetched from " +
                options_.source);
    source.SetResult(Unit{});
    return;
  }
  Log::Warning("remote config: fetch from " + options_.source + " " + fault);
  source.SetException(RemoteFetchError("remote config fetch did not succeed: " +
                                       std::string(FetchStatusName(outcome)) + ": " + fault));
}

void RemoteConfigCore::FinishHttp(const HttpResponse& response) {
  if (response.result == HttpResult::Success) {
    try {
      // The document is parsed before Finish is entered, so a refused one has changed no state
      // when the catch reports it as a failure.
      Finish(FetchStatus::Success, ParseDocument(response.body, options_.maxDocumentBytes), {});
    } catch (const std::runtime_error& e) {
      Finish(FetchStatus::Failure, std::nullopt, std::string("was refused: ") + e.what());
    }
  } else if (response.result == HttpResult::ProtocolError && response.status == 429) {
    // Only a 429 starts the wait; other protocol errors end as plain failures, and the next Fetch
    // may go out at once.
    Finish(FetchStatus::Throttled, std::nullopt,
           "was throttled by the server (HTTP 429); no fetch for " +
               std::to_string(static_cast<int>(options_.throttleSeconds)) + " s");
  } else {
    Finish(FetchStatus::Failure, std::nullopt,
           std::string("failed: ") + HttpResultName(response.result) +
               (response.error.empty() ? "" : ": " + response.error));
  }
}

void RemoteConfigCore::FinishEmbedded() {
  try {
    Finish(FetchStatus::Success,
           ParseDocument(ReadFileCapped(options_.embeddedFile, options_.maxDocumentBytes),
                         options_.maxDocumentBytes),
           {});
  } catch (const std::runtime_error& e) {
    Finish(FetchStatus::Failure, std::nullopt, std::string("failed: ") + e.what());
  }
}

Task<Unit> RemoteConfigCore::SetDefaults(const Values& defaults) {
  {
    std::lock_guard lock(mutex_);
    defaults_ = defaults;
  }
  TaskSource<Unit> source;
  dispatcher_.Post([source]() mutable { source.SetResult(Unit{}); });
  return source.GetTask();
}

Task<Unit> RemoteConfigCore::Fetch(double cacheExpirationSeconds) {
  TaskSource<Unit> source;
  std::unique_lock lock(mutex_);
  // A caller that arrives during a fetch shares its task, and its own cache expiry is not looked
  // at.
  if (inFlight_) return inFlightSource_.GetTask();
  const double now = options_.clock();
  // With an expiry of 300 and a success at 1000, a call at 1200 reuses it (200 < 300) and one at
  // 1300 does not. Zero or less skips the reuse. Tested before the throttle, so a recent success
  // still counts while fetches are held back.
  if (cacheExpirationSeconds > 0 && lastSuccess_ && now - *lastSuccess_ < cacheExpirationSeconds) {
    lock.unlock();
    dispatcher_.Post([source]() mutable { source.SetResult(Unit{}); });
    return source.GetTask();
  }
  if (throttledUntil_ && now < *throttledUntil_) {
    status_ = FetchStatus::Throttled;
    // Rounds up for the message: 12.3 s left gives 13.299, shown as 13, while exactly 12 stays 12.
    const int wait = static_cast<int>(*throttledUntil_ - now + 0.999);
    lock.unlock();
    dispatcher_.Post([source, wait]() mutable {
      source.SetException(RemoteFetchError("remote config fetch did not succeed: Throttled: " +
                                           std::to_string(wait) + " s left before asking again"));
    });
    return source.GetTask();
  }
  // Set under the same lock as the checks above, and before the request leaves, so Finish finds
  // the source it has to complete.
  status_ = FetchStatus::Pending;
  inFlight_ = true;
  inFlightSource_ = source;
  lock.unlock();

  const LifetimeGuard guard = lifetime_.Guard();
  if (options_.address.empty()) {
    dispatcher_.Post([this, guard] {
      if (guard) FinishEmbedded();
    });
  } else if (http_ == nullptr) {
    dispatcher_.Post([this, guard] {
      if (guard) Finish(FetchStatus::Failure, std::nullopt, "failed: no HTTP client");
    });
  } else {
    HttpRequestOptions request;
    request.timeoutSeconds = options_.timeoutSeconds;
    request.maxBodyBytes = options_.maxDocumentBytes;
    // A client may answer on a thread of its own, or at once for a refused address: the answer
    // goes through the dispatcher either way, so it is read on the main thread and the task
    // never completes within this call. Nothing of `this` is touched before the guard is read.
    http_->Get(options_.address, request)
        .ContinueWith([this, guard, &dispatcher = dispatcher_](const Task<HttpResponse>& done) {
          HttpResponse response;
          const bool faulted = done.IsFaulted();
          // The result is read only from a request that did not fault. The dispatcher is captured
          // by reference, apart from the core, so it must outlive any request still running.
          if (!faulted) response = done.Result();
          dispatcher.Post([this, guard, faulted, response = std::move(response)] {
            if (!guard) return;
            if (faulted)
              Finish(FetchStatus::Failure, std::nullopt, "failed: the HTTP request faulted");
            else
              FinishHttp(response);
          });
        });
  }
  return source.GetTask();
}

FetchStatus RemoteConfigCore::LastFetchStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

Task<bool> RemoteConfigCore::Activate(const std::function<void(Values)>& keep) {
  std::optional<Values> activated;
  {
    std::lock_guard lock(mutex_);
    if (fetched_) {
      active_ = std::move(*fetched_);
      // Moving the map out leaves the optional engaged, so without the reset a second Activate
      // would report true and install a moved-from map.
      fetched_.reset();
      activated = active_;
    }
  }
  const bool done = activated.has_value();
  // Runs outside the lock on a copy, and only when something was activated. If it throws, the
  // values are already active and the caller gets the exception instead of a task.
  if (activated && keep) keep(std::move(*activated));
  TaskSource<bool> source;
  dispatcher_.Post([source, done]() mutable { source.SetResult(done); });
  return source.GetTask();
}

std::vector<std::string> RemoteConfigCore::Keys() const {
  std::lock_guard lock(mutex_);
  // The set drops keys present in both maps and returns them sorted.
  std::set<std::string> keys;
  for (const auto& [key, value] : defaults_) keys.insert(key);
  for (const auto& [key, value] : active_) keys.insert(key);
  return {keys.begin(), keys.end()};
}

RemoteConfigCore::Values RemoteConfigCore::AllValues() const {
  std::lock_guard lock(mutex_);
  Values values = defaults_;
  for (const auto& [key, value] : active_) values[key] = value;
  return values;
}

std::string RemoteConfigCore::Value(const std::string& key) const {
  std::lock_guard lock(mutex_);
  // An active value wins even when its text is empty. A key in neither map also reads as empty, so
  // the result alone cannot tell the two apart.
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return {};
}

}  // namespace engine
