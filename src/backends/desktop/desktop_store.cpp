/*
 * Answers review and update requests without contacting anything: each client call returns a task
 * that is already finished. DesktopAppStore hands out clients that share its State, so the ticket
 * counter and the log flag belong to the store and not to one client. Review tasks succeed, while
 * update tasks fail with NoStoreError.
 */
#include "backends/desktop/desktop_store.h"

#include <stdexcept>

#include "engine/log.h"

namespace backends::desktop {

struct DesktopAppStore::State {
  int tickets = 0;
  bool updateLogged = false;
};

namespace {

struct NoStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Keeps a plain reference to the store, so the store must outlive its review clients; sharing
// state_ does not extend the store's own life.
class DesktopReviewClient : public engine::ReviewClient {
 public:
  DesktopReviewClient(std::shared_ptr<DesktopAppStore::State> state, DesktopAppStore& store)
      : state_(std::move(state)), store_(store) {}
  engine::Task<engine::ReviewFlowRequest> RequestReviewFlow() override {
    engine::TaskSource<engine::ReviewFlowRequest> source;
    // Tickets count from 1 per store: the first request answers "desktop 1", the next "desktop 2",
    // whichever client asks.
    source.SetResult(
        {engine::ReviewErrorCode::NoError, {"desktop " + std::to_string(++state_->tickets)}});
    return source.GetTask();
  }
  engine::Task<engine::Unit> LaunchReviewFlow(const engine::ReviewTicket&) override {
    // The hook is read at launch, so it may be set after the client was made; it has run by the
    // time the task is returned.
    if (store_.onReviewLaunched) store_.onReviewLaunched();
    engine::TaskSource<engine::Unit> source;
    source.SetResult(engine::Unit{});
    return source.GetTask();
  }

 private:
  std::shared_ptr<DesktopAppStore::State> state_;
  DesktopAppStore& store_;
};

class DesktopUpdateClient : public engine::UpdateClient {
 public:
  explicit DesktopUpdateClient(std::shared_ptr<DesktopAppStore::State> state)
      : state_(std::move(state)) {}
  engine::Task<engine::AppUpdateInfo> RequestUpdateInfo() override {
    if (!state_->updateLogged) {
      engine::Log::Info(
          "app store: there is no store on this desktop; the update check is not successful");
      state_->updateLogged = true;
    }
    engine::TaskSource<engine::AppUpdateInfo> source;
    source.SetException(NoStoreError("no app store on this desktop"));
    return source.GetTask();
  }
  engine::Task<engine::Unit> StartUpdate(const engine::AppUpdateInfo&,
                                         const engine::AppUpdateOptions&) override {
    engine::TaskSource<engine::Unit> source;
    source.SetException(NoStoreError("no app store on this desktop"));
    return source.GetTask();
  }

 private:
  std::shared_ptr<DesktopAppStore::State> state_;
};

}  // namespace

DesktopAppStore::DesktopAppStore() : state_(std::make_shared<State>()) {}
DesktopAppStore::~DesktopAppStore() = default;

std::shared_ptr<engine::ReviewClient> DesktopAppStore::CreateReviewClient() {
  return std::make_shared<DesktopReviewClient>(state_, *this);
}

std::shared_ptr<engine::UpdateClient> DesktopAppStore::CreateUpdateClient() {
  return std::make_shared<DesktopUpdateClient>(state_);
}

}  // namespace backends::desktop
