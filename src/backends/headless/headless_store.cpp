/*
 * Plays the app store from scripted state: a client call is logged, then answered by a task that a
 * zero-delay step on the scheduler completes. The store and its clients share one State, so a
 * setter on the store affects clients already handed out, and a client keeps working after the
 * store is gone. Answers are fixed when the step is scheduled, not when it runs, so outcomes have
 * to be scripted before the request or, for held reviews, before the release.
 */
#include "backends/headless/headless_store.h"

#include <utility>
#include <vector>

namespace backends::headless {

struct HeadlessAppStore::State {
  explicit State(HeadlessScheduler& s) : scheduler(s) {}
  // Not owned: the scheduler has to outlive the store and its clients, since either can keep this
  // State alive.
  HeadlessScheduler& scheduler;
  CallLog calls;
  engine::ReviewErrorCode reviewError = engine::ReviewErrorCode::NoError;
  std::optional<engine::AppUpdateInfo> updateInfo =
      engine::AppUpdateInfo{engine::UpdateAvailability::NotAvailable, 0};
  // One count for both kinds of client: a review client made first is "client 1", an update client
  // made next is "client 2".
  int clients = 0;
  int tickets = 0;
  bool reviewHeld = false;
  std::vector<engine::TaskSource<engine::ReviewFlowRequest>> heldRequests;

  // Takes the outcome set now and uses up a ticket number only on success: success, error, success
  // gives "ticket 1", no id, "ticket 2".
  engine::ReviewFlowRequest Answer() {
    engine::ReviewFlowRequest request{reviewError, {}};
    if (request.error == engine::ReviewErrorCode::NoError) {
      request.ticket.id = "ticket " + std::to_string(++tickets);
    }
    return request;
  }
};

namespace {

std::string ClientName(int n) { return "client " + std::to_string(n); }

class HeadlessReviewClient : public engine::ReviewClient {
 public:
  HeadlessReviewClient(std::shared_ptr<HeadlessAppStore::State> state, int number)
      : state_(std::move(state)), number_(number) {}

  engine::Task<engine::ReviewFlowRequest> RequestReviewFlow() override {
    state_->calls.Add("RequestReviewFlow", ClientName(number_));
    engine::TaskSource<engine::ReviewFlowRequest> source;
    if (state_->reviewHeld) {
      // The stored copy has to complete the same task that is returned here; SetReviewHeld does so
      // on release.
      state_->heldRequests.push_back(source);
      return source.GetTask();
    }
    // Answer runs in the capture, at the time of the request, so a later SetReviewOutcome leaves
    // this reply alone.
    state_->scheduler.After(
        0, [source, request = state_->Answer()]() mutable { source.SetResult(request); });
    return source.GetTask();
  }

  // Succeeds whatever the ticket, the scripted review error or the hold; the ticket id shows up
  // only in the log.
  engine::Task<engine::Unit> LaunchReviewFlow(const engine::ReviewTicket& ticket) override {
    state_->calls.Add("LaunchReviewFlow", ClientName(number_) + " " + ticket.id);
    engine::TaskSource<engine::Unit> source;
    state_->scheduler.After(0, [source]() mutable { source.SetResult(engine::Unit{}); });
    return source.GetTask();
  }

 private:
  std::shared_ptr<HeadlessAppStore::State> state_;
  int number_;
};

class HeadlessUpdateClient : public engine::UpdateClient {
 public:
  HeadlessUpdateClient(std::shared_ptr<HeadlessAppStore::State> state, int number)
      : state_(std::move(state)), number_(number) {}

  engine::Task<engine::AppUpdateInfo> RequestUpdateInfo() override {
    state_->calls.Add("RequestUpdateInfo", ClientName(number_));
    engine::TaskSource<engine::AppUpdateInfo> source;
    // Copies the information now, so a SetUpdateInfo before the step runs affects later requests
    // only.
    state_->scheduler.After(0, [source, info = state_->updateInfo]() mutable {
      if (info) {
        source.SetResult(*info);
      } else {
        source.SetException(StoreError("update information unavailable"));
      }
    });
    return source.GetTask();
  }

  engine::Task<engine::Unit> StartUpdate(const engine::AppUpdateInfo&,
                                         const engine::AppUpdateOptions& options) override {
    // An immediate update that allows deletion through client 2 logs "client 2 immediate
    // asset-pack-deletion".
    state_->calls.Add("StartUpdate",
                      ClientName(number_) + (options.immediate ? " immediate" : " flexible") +
                          (options.allowAssetPackDeletion ? " asset-pack-deletion" : ""));
    engine::TaskSource<engine::Unit> source;
    state_->scheduler.After(0, [source]() mutable { source.SetResult(engine::Unit{}); });
    return source.GetTask();
  }

 private:
  std::shared_ptr<HeadlessAppStore::State> state_;
  int number_;
};

}  // namespace

HeadlessAppStore::HeadlessAppStore(HeadlessScheduler& scheduler)
    : state_(std::make_shared<State>(scheduler)) {}

std::shared_ptr<engine::ReviewClient> HeadlessAppStore::CreateReviewClient() {
  const int number = ++state_->clients;
  state_->calls.Add("CreateReviewClient", ClientName(number));
  return std::make_shared<HeadlessReviewClient>(state_, number);
}

std::shared_ptr<engine::UpdateClient> HeadlessAppStore::CreateUpdateClient() {
  const int number = ++state_->clients;
  state_->calls.Add("CreateUpdateClient", ClientName(number));
  return std::make_shared<HeadlessUpdateClient>(state_, number);
}

void HeadlessAppStore::SetReviewOutcome(engine::ReviewErrorCode error) {
  state_->reviewError = error;
}

void HeadlessAppStore::SetReviewHeld(bool held) {
  state_->reviewHeld = held;
  if (held) return;
  // The list is emptied before the answers are scheduled, so no request is answered twice and the
  // held count drops to 0 at once. Tickets are numbered in the order the requests came.
  for (auto& source : std::exchange(state_->heldRequests, {})) {
    state_->scheduler.After(
        0, [source, request = state_->Answer()]() mutable { source.SetResult(request); });
  }
}

std::size_t HeadlessAppStore::HeldReviewRequests() const { return state_->heldRequests.size(); }

void HeadlessAppStore::SetUpdateInfo(std::optional<engine::AppUpdateInfo> info) {
  state_->updateInfo = info;
}

const CallLog& HeadlessAppStore::calls() const { return state_->calls; }

}  // namespace backends::headless
