// The app platform that carries the first analytics service, remote configuration and
// push messaging, with its two passengers that the game talks to directly.
//
// The dependency check completes on a worker thread: continuations attached with
// ContinueWith run there, not on the main thread. Push listeners may be called on any
// thread. The analytics service is used from both (collection is enabled from the check's
// continuation), so implementations are thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/task.h"

namespace engine {

// 0 means the platform is usable; every other value names why it is not.
enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};

inline const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
      return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "Unknown";
}

// The platform's own log level (not the engine's log).
enum class PlatformLogLevel { Verbose = 0, Debug, Info, Warning, Error, Assert };

class AnalyticsPlatform {
 public:
  virtual ~AnalyticsPlatform() = default;
  // Checks and, where it can, fixes the platform's dependencies; completes on a worker thread.
  virtual Task<DependencyStatus> CheckAndFixDependencies() = 0;
  virtual void ObtainDefaultApp() = 0;  // creates the default app instance
  virtual void SetLogLevel(PlatformLogLevel level) = 0;
};

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, std::int64_t, double> value;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void SetCollectionEnabled(bool enabled) = 0;
  // Logs an event with its parameters, in order; names are passed on unchanged.
  virtual void LogEvent(const std::string& name,
                        const std::vector<AnalyticsParameter>& parameters) = 0;
};

struct PushMessage {
  std::string from;
  std::string messageId;
  std::map<std::string, std::string> data;
};

class PushMessageListener {
 public:
  virtual ~PushMessageListener() = default;
  virtual void OnTokenReceived(const std::string& token) = 0;  // a registration token arrived
  virtual void OnMessageReceived(const PushMessage& message) = 0;
};

class PushMessaging {
 public:
  virtual ~PushMessaging() = default;
  // Safe from any thread. Adding twice calls the listener twice; removing drops one entry.
  virtual void AddListener(PushMessageListener* listener) = 0;
  virtual void RemoveListener(PushMessageListener* listener) = 0;
};

}  // namespace engine
