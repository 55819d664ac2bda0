// The analytics platform bootstrap on the desktop. The dependency check completes on a worker
// thread of its own. The worker waits until the main thread has drained its dispatcher once
// after the request: by then the caller has attached its continuation, which therefore always
// runs on the worker, never inline.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::desktop {

class DesktopAnalyticsPlatform : public engine::AnalyticsPlatform {
 public:
  explicit DesktopAnalyticsPlatform(
      engine::Dispatcher& dispatcher,
      engine::DependencyStatus outcome = engine::DependencyStatus::Available);
  ~DesktopAnalyticsPlatform() override;  // runs Shutdown

  // Checks still waiting are abandoned (they never complete) and running ones are joined;
  // checks asked for afterwards never complete. Idempotent.
  void Shutdown();

  engine::Task<engine::DependencyStatus> CheckAndFixDependencies() override;
  void ObtainDefaultApp() override;
  void SetLogLevel(engine::PlatformLogLevel level) override;

  // The status that checks requested from now on report.
  void SetDependencyOutcome(engine::DependencyStatus status);
  bool HasDefaultApp() const { return defaultApp_; }
  engine::PlatformLogLevel LogLevel() const { return logLevel_; }

 private:
  struct Check;
  engine::Dispatcher& dispatcher_;
  std::mutex mutex_;
  engine::DependencyStatus outcome_;
  std::vector<std::shared_ptr<Check>> checks_;
  bool shutDown_ = false;  // guarded by mutex_
  std::atomic<bool> defaultApp_{false};
  std::atomic<engine::PlatformLogLevel> logLevel_{engine::PlatformLogLevel::Info};
};

}  // namespace backends::desktop
