#include "backends/desktop/desktop_store.h"

namespace engine {

namespace {

class NoReviews : public ReviewClient {
 public:
  Task<ReviewFlowRequest> RequestReviewFlow() override {
    return Task<ReviewFlowRequest>::FromResult({ReviewErrorCode::StoreNotFound, {}});
  }
  Task<Unit> LaunchReviewFlow(const ReviewTicket&) override {
    return Task<Unit>::FromError(
        std::make_exception_ptr(DesktopStoreError("no review flow: there is no app store")));
  }
};

class NoUpdates : public UpdateClient {
 public:
  Task<AppUpdateInfo> RequestUpdateInfo() override {
    return Task<AppUpdateInfo>::FromError(std::make_exception_ptr(
        DesktopStoreError("update information unavailable: there is no app store")));
  }
  Task<Unit> StartUpdate(const AppUpdateInfo&, const AppUpdateOptions&) override {
    return Task<Unit>::FromError(
        std::make_exception_ptr(DesktopStoreError("no update flow: there is no app store")));
  }
};

}  // namespace

std::shared_ptr<ReviewClient> DesktopAppStore::CreateReviewClient() {
  notice_.Note();
  return std::make_shared<NoReviews>();
}

std::shared_ptr<UpdateClient> DesktopAppStore::CreateUpdateClient() {
  notice_.Note();
  return std::make_shared<NoUpdates>();
}

}  // namespace engine
