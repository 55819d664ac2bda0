// Headless remote configuration: a scripted server (its values and the outcome of each
// fetch) and the service's own storage of defaults, fetched and active values. Answers
// arrive through the scheduler on the main thread; SetDefaults may be called from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/remote_config_service.h"

namespace backends::headless {

struct RemoteConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeadlessRemoteConfig : public engine::RemoteConfigService {
 public:
  explicit HeadlessRemoteConfig(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  engine::Task<engine::Unit> SetDefaults(
      const std::map<std::string, std::string>& defaults) override;
  engine::Task<engine::Unit> Fetch(double cacheExpirationSeconds) override;
  engine::FetchStatus LastFetchStatus() const override;
  engine::Task<bool> Activate() override;
  std::vector<std::string> Keys() const override;
  std::map<std::string, std::string> AllValues() const override;
  std::string Value(const std::string& key) const override;

  // Scripting: what the server holds, and how the next fetches end (after `delaySeconds`).
  void SetServerValues(std::map<std::string, std::string> values);
  void SetFetchOutcome(engine::FetchStatus status, double delaySeconds = 0);
  void SetActiveValues(std::map<std::string, std::string> values);  // left by an earlier run
  void SetDefaultsFail(bool fail);
  void SetActivateFails(bool fail);

  const CallLog& calls() const { return calls_; }

 private:
  HeadlessScheduler& scheduler_;
  mutable std::mutex mutex_;
  CallLog calls_;
  std::map<std::string, std::string> server_, defaults_, active_;
  std::optional<std::map<std::string, std::string>> fetched_;  // not yet activated
  engine::FetchStatus outcome_ = engine::FetchStatus::Success;
  double fetchDelay_ = 0;
  engine::FetchStatus lastStatus_ = engine::FetchStatus::Pending;
  std::optional<double> lastSuccess_;  // scheduler time of the last successful fetch
  bool defaultsFail_ = false;
  bool activateFails_ = false;
};

}  // namespace backends::headless
