/*
 * Plays the app store's review and update flows through client objects that log each call under
 * their own name and answer by scheduler steps. The store and its clients share one State, so
 * scripting the store changes what existing clients answer, and a client keeps the State alive
 * after the store is gone. State has no lock of its own; only the call log does.
 */
#include "backends/headless/store.h"

#include <utility>
#include <vector>

namespace engine {

struct HeadlessAppStore::State {
  explicit State(HeadlessScheduler& s) : scheduler(s) {}
  // A reference, so the scheduler must outlive every client as well as the store.
  HeadlessScheduler& scheduler;
  CallLog calls;
  ReviewErrorCode reviewError = ReviewErrorCode::NoError;
  std::optional<AppUpdateInfo> updateInfo = AppUpdateInfo{UpdateAvailability::NotAvailable, 0};
  int clients = 0;
  int tickets = 0;
  bool reviewHeld = false;
  std::vector<TaskSource<ReviewFlowRequest>> heldRequests;

  ReviewFlowRequest Answer() {
    ReviewFlowRequest request{reviewError, {}};
    // Only successes take a number: a success, an error and a success give "ticket 1", no ticket,
    // "ticket 2".
    if (request.error == ReviewErrorCode::NoError) {
      request.ticket.id = "ticket " + std::to_string(++tickets);
    }
    return request;
  }
};

namespace {

std::string ClientName(int n) { return "client " + std::to_string(n); }

class HeadlessReviewClient : public ReviewClient {
 public:
  HeadlessReviewClient(std::shared_ptr<HeadlessAppStore::State> state, int number)
      : state_(std::move(state)), number_(number) {}

  Task<ReviewFlowRequest> RequestReviewFlow() override {
    state_->calls.Add("RequestReviewFlow", ClientName(number_));
    TaskSource<ReviewFlowRequest> source;
    // A held request gets no answer yet; the outcome in force at its release decides it.
    if (state_->reviewHeld) {
      state_->heldRequests.push_back(source);
      return source.GetTask();
    }
    // Answer runs now, not in the step, so tickets are numbered in request order and a later
    // SetReviewOutcome does not touch this request.
    state_->scheduler.After(0, [source, request = state_->Answer()]() mutable {
      source.SetResult(request);
    });
    return source.GetTask();
  }

  Task<Unit> LaunchReviewFlow(const ReviewTicket& ticket) override {
    state_->calls.Add("LaunchReviewFlow", ClientName(number_) + " " + ticket.id);
    TaskSource<Unit> source;
    // Completes whatever the ticket says; the ticket id only goes into the log.
    state_->scheduler.After(0, [source]() mutable { source.SetResult(Unit{}); });
    return source.GetTask();
  }

 private:
  std::shared_ptr<HeadlessAppStore::State> state_;
  int number_;
};

class HeadlessUpdateClient : public UpdateClient {
 public:
  HeadlessUpdateClient(std::shared_ptr<HeadlessAppStore::State> state, int number)
      : state_(std::move(state)), number_(number) {}

  Task<AppUpdateInfo> RequestUpdateInfo() override {
    state_->calls.Add("RequestUpdateInfo", ClientName(number_));
    TaskSource<AppUpdateInfo> source;
    // The information is copied at the time of the request; an empty optional makes the task fail
    // with StoreError.
    state_->scheduler.After(0, [source, info = state_->updateInfo]() mutable {
      if (info) {
        source.SetResult(*info);
      } else {
        source.SetException(StoreError("update information unavailable"));
      }
    });
    return source.GetTask();
  }

  Task<Unit> StartUpdate(const AppUpdateInfo&, const AppUpdateOptions& options) override {
    // The log detail carries the options, for example "client 2 immediate asset-pack-deletion";
    // the update information passed in is ignored.
    state_->calls.Add("StartUpdate",
                      ClientName(number_) + (options.immediate ? " immediate" : " flexible") +
                          (options.allowAssetPackDeletion ? " asset-pack-deletion" : ""));
    TaskSource<Unit> source;
    state_->scheduler.After(0, [source]() mutable { source.SetResult(Unit{}); });
    return source.GetTask();
  }

 private:
  std::shared_ptr<HeadlessAppStore::State> state_;
  int number_;
};

}  // namespace

HeadlessAppStore::HeadlessAppStore(HeadlessScheduler& scheduler)
    : state_(std::make_shared<State>(scheduler)) {}

std::shared_ptr<ReviewClient> HeadlessAppStore::CreateReviewClient() {
  // Both kinds of client draw on one counter: a review client followed by an update client gives
  // "client 1" and "client 2".
  const int number = ++state_->clients;
  state_->calls.Add("CreateReviewClient", ClientName(number));
  return std::make_shared<HeadlessReviewClient>(state_, number);
}

std::shared_ptr<UpdateClient> HeadlessAppStore::CreateUpdateClient() {
  const int number = ++state_->clients;
  state_->calls.Add("CreateUpdateClient", ClientName(number));
  return std::make_shared<HeadlessUpdateClient>(state_, number);
}

void HeadlessAppStore::SetReviewOutcome(ReviewErrorCode error) { state_->reviewError = error; }

void HeadlessAppStore::SetReviewHeld(bool held) {
  state_->reviewHeld = held;
  if (held) return;
  // The exchange empties the held list before the loop, so each request is answered once, and
  // Answer numbers the tickets in order of arrival.
  for (auto& source : std::exchange(state_->heldRequests, {})) {
    state_->scheduler.After(0, [source, request = state_->Answer()]() mutable {
      source.SetResult(request);
    });
  }
}

std::size_t HeadlessAppStore::HeldReviewRequests() const { return state_->heldRequests.size(); }

void HeadlessAppStore::SetUpdateInfo(std::optional<AppUpdateInfo> info) {
  // Affects later requests only, from existing clients too.
  state_->updateInfo = info;
}

const CallLog& HeadlessAppStore::calls() const { return state_->calls; }

}  // namespace engine
