// Headless app store: scripted answers to the review and update flows. Each client made
// is numbered, and every call records the number of the client it came through.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/store_service.h"

namespace backends::headless {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeadlessAppStore : public engine::AppStore {
 public:
  explicit HeadlessAppStore(HeadlessScheduler& scheduler);

  std::shared_ptr<engine::ReviewClient> CreateReviewClient() override;
  std::shared_ptr<engine::UpdateClient> CreateUpdateClient() override;

  void SetReviewOutcome(engine::ReviewErrorCode error);
  // While held, review requests get no answer; releasing answers them (next Advance) with
  // the outcome set at that time.
  void SetReviewHeld(bool held);
  std::size_t HeldReviewRequests() const;
  // The update information the store reports; nullopt: the request fails.
  void SetUpdateInfo(std::optional<engine::AppUpdateInfo> info);

  // Ops: CreateReviewClient, RequestReviewFlow, LaunchReviewFlow, CreateUpdateClient,
  // RequestUpdateInfo, StartUpdate; detail "client N" (StartUpdate adds the options).
  const CallLog& calls() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace backends::headless
