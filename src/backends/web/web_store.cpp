/*
 * Answers review and update calls with tasks that are already completed when returned. A review
 * request succeeds and its launch runs the store's hook, while both update calls fail. The clients
 * hold references into the store that created them, so it must outlive them.
 */
#include "backends/web/web_store.h"

#include <stdexcept>

#include "engine/log.h"

namespace backends::web {

namespace {

class WebReviewClient : public engine::ReviewClient {
 public:
  explicit WebReviewClient(WebAppStore& store) : store_(store) {}

  engine::Task<engine::ReviewFlowRequest> RequestReviewFlow() override {
    engine::TaskSource<engine::ReviewFlowRequest> source;
    // The ticket text is fixed, and LaunchReviewFlow ignores the ticket it is given.
    source.SetResult({engine::ReviewErrorCode::NoError, {"web"}});
    return source.GetTask();
  }
  engine::Task<engine::Unit> LaunchReviewFlow(const engine::ReviewTicket&) override {
    // The hook is looked up at launch, so one set after the client was created still runs. It
    // finishes before the task is returned.
    if (store_.onReviewLaunched) store_.onReviewLaunched();
    engine::TaskSource<engine::Unit> source;
    source.SetResult({});
    return source.GetTask();
  }

 private:
  WebAppStore& store_;
};

class WebUpdateClient : public engine::UpdateClient {
 public:
  // The flag belongs to the store, so several clients together log the message once.
  explicit WebUpdateClient(bool& told) : told_(told) {}

  engine::Task<engine::AppUpdateInfo> RequestUpdateInfo() override {
    if (!told_)
      engine::Log::Info("app updates: a page is updated by reloading it; no update check");
    told_ = true;
    engine::TaskSource<engine::AppUpdateInfo> source;
    source.SetException(std::runtime_error("no app store in the browser"));
    return source.GetTask();
  }
  engine::Task<engine::Unit> StartUpdate(const engine::AppUpdateInfo&,
                                         const engine::AppUpdateOptions&) override {
    engine::TaskSource<engine::Unit> source;
    // The failure travels in the task, so the call itself returns normally and the caller must
    // check the task.
    source.SetException(std::runtime_error("no app store in the browser"));
    return source.GetTask();
  }

 private:
  bool& told_;
};

}  // namespace

std::shared_ptr<engine::ReviewClient> WebAppStore::CreateReviewClient() {
  return std::make_shared<WebReviewClient>(*this);
}

std::shared_ptr<engine::UpdateClient> WebAppStore::CreateUpdateClient() {
  return std::make_shared<WebUpdateClient>(toldUpdate_);
}

}  // namespace backends::web
