// The app store on a desktop without one: a review flow request answers StoreNotFound, and
// update information cannot be had (the task faults with DesktopStoreError), so the game
// neither rates nor updates. Says once that there is no app store. Tasks complete at once.
#pragma once

#include <memory>
#include <stdexcept>

#include "backends/desktop/unavailable.h"
#include "engine/services/store_service.h"

namespace engine {

struct DesktopStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class DesktopAppStore : public AppStore {
 public:
  std::shared_ptr<ReviewClient> CreateReviewClient() override;
  std::shared_ptr<UpdateClient> CreateUpdateClient() override;

 private:
  UnavailableNotice notice_{"an app store"};
};

}  // namespace engine
