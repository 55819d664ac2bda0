// The app store in the browser, which has none, as on the desktop: a review request succeeds and
// its launch calls the thank-you hook (the game shows a toast on the canvas); nothing is sent
// anywhere. An update check is always "not successful": a page is updated by reloading it, so
// its task fails, which is logged once.
#pragma once

#include <functional>
#include <memory>

#include "engine/services/store_service.h"

namespace backends::web {

class WebAppStore : public engine::AppStore {
 public:
  std::function<void()> onReviewLaunched;

  std::shared_ptr<engine::ReviewClient> CreateReviewClient() override;
  std::shared_ptr<engine::UpdateClient> CreateUpdateClient() override;

 private:
  bool toldUpdate_ = false;
};

}  // namespace backends::web
