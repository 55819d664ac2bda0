// The app store on a desktop, which has none. A review request succeeds and its launch calls
// the thank-you hook (the game shows a toast in its window); nothing is recorded or sent
// anywhere. An update check is always "not successful": its task fails, which is logged once,
// at info level.
#pragma once

#include <functional>
#include <memory>

#include "engine/services/store_service.h"

namespace backends::desktop {

class DesktopAppStore : public engine::AppStore {
 public:
  // Main thread: called when a review flow is launched.
  std::function<void()> onReviewLaunched;

  std::shared_ptr<engine::ReviewClient> CreateReviewClient() override;
  std::shared_ptr<engine::UpdateClient> CreateUpdateClient() override;

  DesktopAppStore();
  ~DesktopAppStore() override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace backends::desktop
