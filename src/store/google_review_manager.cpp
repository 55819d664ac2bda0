/*
 * Runs the store's review prompt when the system manager asks for it. The event handler starts a
 * routine that requests a ticket, waits, then launches the prompt with it; running_ makes the
 * handler ignore further requests meanwhile.
 */
#include "store/google_review_manager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "hub/system_manager.h"

using CustomSystem::SystemManager;

void GoogleReviewManager::Awake() {
  Instance = this;
  askReview_ = engine::Connection(
      SystemManager::OnAskReview,
      SystemManager::AskReviewListener::Bind<&GoogleReviewManager::OnGivenReview>(this));
}

void GoogleReviewManager::OnDestroy() {
  askReview_.Reset();
  if (Instance == this) Instance = nullptr;
}

void GoogleReviewManager::OnGivenReview() {
  if (running_) {
    engine::Log::Info("review request ignored: the previous one is still running");
    return;
  }
  GiveReview();
}

void GoogleReviewManager::GiveReview() {
  engine::AppStore* store = engine().services().store;
  // Without a store service the request is dropped silently.
  if (store == nullptr) return;
  // Must be set before the routine starts, since the routine takes its client from here.
  _reviewManager = store->CreateReviewClient();
  StartRoutine(RequestReview());
}

engine::Routine GoogleReviewManager::RequestReview() {
  // Cleared however the sequence ends: finished, failed, or stopped with the component.
  struct Running {
    explicit Running(GoogleReviewManager& m) : manager(m) { manager.running_ = true; }
    ~Running() {
      manager.running_ = false;
      manager._playReviewInfo.reset();
    }
    GoogleReviewManager& manager;
  } running(*this);
  // This copy keeps the client alive across both waits, even if _reviewManager is replaced
  // meanwhile.
  const std::shared_ptr<engine::ReviewClient> client = _reviewManager;
  auto request = client->RequestReviewFlow();
  const engine::ReviewFlowRequest answer = co_await request;
  if (answer.error != engine::ReviewErrorCode::NoError) co_return;
  _playReviewInfo = std::make_shared<engine::ReviewTicket>(answer.ticket);
  auto launch = client->LaunchReviewFlow(*_playReviewInfo);
  co_await launch;
}
