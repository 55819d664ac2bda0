// The headless analytics platform: its bootstrap calls are recorded. The dependency check
// runs on a real worker thread, as on a device, so its continuation never runs on the main
// thread; but the worker only answers when released (by the scheduler after the scripted
// delay, or by WaitForCompletion), and the releasing thread waits until the continuation has
// run. A run therefore repeats exactly.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::headless {

class HeadlessAnalyticsPlatform : public engine::AnalyticsPlatform {
 public:
  explicit HeadlessAnalyticsPlatform(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}
  ~HeadlessAnalyticsPlatform() override;  // abandons unanswered checks: they never complete

  engine::Task<engine::DependencyStatus> CheckAndFixDependencies() override;
  void ObtainDefaultApp() override { calls_.Add("ObtainDefaultApp"); }
  void SetLogLevel(engine::PlatformLogLevel level) override;

  // The status of checks answered from now on, and when a check answers (kNever: only
  // through WaitForCompletion).
  void SetDependencyOutcome(engine::DependencyStatus status, double delaySeconds = 0);
  // Answers every pending check and returns once their continuations have run.
  std::size_t WaitForCompletion();

  const CallLog& calls() const { return calls_; }

 private:
  struct Check;
  void Answer(const std::shared_ptr<Check>& check);

  HeadlessScheduler& scheduler_;
  CallLog calls_;
  std::mutex mutex_;
  engine::DependencyStatus outcome_ = engine::DependencyStatus::Available;
  double delay_ = 0;
  std::vector<std::shared_ptr<Check>> pending_;
};

}  // namespace backends::headless
