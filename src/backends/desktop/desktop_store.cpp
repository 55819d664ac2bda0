/*
 * Stands in for an app store with clients whose tasks are already completed when they are
 * returned. Both kinds of client share the store's State through a shared_ptr, so ticket numbers
 * and the logged-once flag carry over from one client to the next. Review tasks succeed and update
 * tasks fail.
 */
#include "backends/desktop/desktop_store.h"

#include <stdexcept>

#include "engine/log.h"

namespace engine {

// Defined here but declared public in the class, so that the client classes below can name it.
struct DesktopAppStore::State {
  int tickets = 0;
  bool updateLogged = false;
};

namespace {

struct NoStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class DesktopReviewClient : public ReviewClient {
 public:
  DesktopReviewClient(std::shared_ptr<DesktopAppStore::State> state, DesktopAppStore& store)
      : state_(std::move(state)), store_(store) {}
  Task<ReviewFlowRequest> RequestReviewFlow() override {
    TaskSource<ReviewFlowRequest> source;
    // The counter is raised before use: the first ticket reads "desktop 1", the second "desktop
    // 2", whichever client asks.
    source.SetResult({ReviewErrorCode::NoError, {"desktop " + std::to_string(++state_->tickets)}});
    return source.GetTask();
  }
  Task<Unit> LaunchReviewFlow(const ReviewTicket&) override {
    // The hook runs inside this call, before the task exists, and may be unset. The client holds a
    // plain reference to the store, so the store must outlive it.
    if (store_.onReviewLaunched) store_.onReviewLaunched();
    TaskSource<Unit> source;
    source.SetResult(Unit{});
    return source.GetTask();
  }

 private:
  std::shared_ptr<DesktopAppStore::State> state_;
  DesktopAppStore& store_;
};

class DesktopUpdateClient : public UpdateClient {
 public:
  explicit DesktopUpdateClient(std::shared_ptr<DesktopAppStore::State> state)
      : state_(std::move(state)) {}
  Task<AppUpdateInfo> RequestUpdateInfo() override {
    if (!state_->updateLogged) {
      Log::Info("app store: there is no store on this desktop; the update check is not successful");
      state_->updateLogged = true;
    }
    TaskSource<AppUpdateInfo> source;
    // The failure travels in the task; the call itself does not throw it.
    source.SetException(NoStoreError("no app store on this desktop"));
    return source.GetTask();
  }
  Task<Unit> StartUpdate(const AppUpdateInfo&, const AppUpdateOptions&) override {
    TaskSource<Unit> source;
    source.SetException(NoStoreError("no app store on this desktop"));
    return source.GetTask();
  }

 private:
  std::shared_ptr<DesktopAppStore::State> state_;
};

}  // namespace

DesktopAppStore::DesktopAppStore() : state_(std::make_shared<State>()) {}
DesktopAppStore::~DesktopAppStore() = default;

std::shared_ptr<ReviewClient> DesktopAppStore::CreateReviewClient() {
  return std::make_shared<DesktopReviewClient>(state_, *this);
}

std::shared_ptr<UpdateClient> DesktopAppStore::CreateUpdateClient() {
  return std::make_shared<DesktopUpdateClient>(state_);
}

}  // namespace engine
