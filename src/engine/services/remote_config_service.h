// Remote configuration: text values by key, fetched from a server over local defaults.
// Fetched values take effect only once activated; active values persist between runs.
// Tasks complete on the main thread; SetDefaults may be called from any thread.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/task.h"

namespace engine {

enum class FetchStatus { Success = 0, Failure, Throttled, Pending };

inline const char* FetchStatusName(FetchStatus status) {
  switch (status) {
    case FetchStatus::Success:
      return "Success";
    case FetchStatus::Failure:
      return "Failure";
    case FetchStatus::Throttled:
      return "Throttled";
    case FetchStatus::Pending:
      return "Pending";
  }
  return "Unknown";
}

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  // Replaces the local defaults (key to value text).
  virtual Task<Unit> SetDefaults(const std::map<std::string, std::string>& defaults) = 0;
  // Fetches from the server; values cached less than `cacheExpirationSeconds` ago are
  // reused (0: always ask the server). Faults when the fetch did not succeed.
  virtual Task<Unit> Fetch(double cacheExpirationSeconds) = 0;
  virtual FetchStatus LastFetchStatus() const = 0;  // Pending before the first fetch ends
  // Makes the fetched values active; true when there was something new to activate.
  virtual Task<bool> Activate() = 0;
  virtual std::vector<std::string> Keys() const = 0;  // active and default keys, sorted
  virtual std::map<std::string, std::string> AllValues() const = 0;
  // The active value, else the default, else empty text.
  virtual std::string Value(const std::string& key) const = 0;
};

// Runs `continuation` on the main thread once `task` has ended, successfully or not; the
// returned task completes when it has run (faulted with what it threw).
template <class T, class F>
Task<Unit> ContinueOnMainThread(const Task<T>& task, Dispatcher& dispatcher, F continuation) {
  TaskSource<Unit> done;
  task.ContinueWithOnMainThread(
      dispatcher, [done, continuation = std::move(continuation)](const Task<T>& ended) mutable {
        try {
          continuation(ended);
          done.SetResult(Unit{});
        } catch (...) {
          done.SetError(std::current_exception());
        }
      });
  return done.GetTask();
}

}  // namespace engine
