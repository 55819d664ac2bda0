// GoogleReviewManager: asks the store for its in-app rating dialog whenever the hub's
// OnAskReview is raised. Each request makes a fresh review client, asks for a review flow and,
// without an error, launches it with the ticket the store gave; whether a dialog shows is the
// store's decision, and nothing is reported. A request that arrives while one is still
// running is ignored, so two prompts never share the client and ticket.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/services/store_service.h"

class GoogleReviewManager : public engine::Component {
 public:
  std::shared_ptr<engine::ReviewClient> _reviewManager;
  std::shared_ptr<engine::ReviewTicket>
      _playReviewInfo;  // held from the request to the launch's end

  void Awake() override;
  void OnDestroy() override;

  static GoogleReviewManager* instance() { return Instance; }
  bool running() const { return running_; }

 private:
  static inline GoogleReviewManager* Instance = nullptr;

  void OnGivenReview();
  void GiveReview();
  engine::Routine RequestReview();

  engine::Connection askReview_;
  bool running_ = false;
};
