/*
 * Connects the interstitial and rewarded units to the ad-mediation service. A show request is
 * registered first and then handed to the service, whose later reports come back through listener
 * methods that post to the main thread. There the handlers freeze or restore the game clock, queue
 * an analytics event and complete the pending request. Closing is handled before completing, so
 * whoever receives a completion from a close or a failed show finds the ad no longer open. A
 * reward is the exception, as it can complete while the ad still covers the game.
 */
#include "ads/iron_source_adapters.h"

#include "ads/iron_source_ads_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"

namespace Ads {

namespace {

// Looks the manager up when the posted work runs, since it may have been destroyed after the
// report was queued.
void Report(AdsType adsType, AdsResult adsResult) {
  if (IronSourceAdsManager::Instance)
    IronSourceAdsManager::Instance->AdsLogEvent(adsType, adsResult);
}

void FullScreenClosed() {
  if (IronSourceAdsManager::Instance) IronSourceAdsManager::Instance->NotifyFullScreenClosed();
}

}  // namespace

// --- interstitial ----------------------------------------------------------------------------

void IronSourceInterstitial::SubscribeEvent() {
  engine::AdMediation* service = engine().services().ads;
  // attachedTo_ makes a repeated subscription harmless and remembers which service to detach from,
  // whatever the engine offers later.
  if (service == nullptr || attachedTo_) return;
  attachedTo_ = service;
  service->AddInterstitialListener(this);
}

void IronSourceInterstitial::UnSubscribeEvent() {
  if (attachedTo_) attachedTo_->RemoveInterstitialListener(this);
  attachedTo_ = nullptr;
}

void IronSourceInterstitial::OnDestroy() {
  UnSubscribeEvent();
  life_.End();
  // Destroyed with its ad open, the adapter gets no close report any more, so the clock must be
  // restarted here or the game stays frozen.
  if (frozeTime_) engine().SetTimeScale(1);
}

void IronSourceInterstitial::Load() {
  if (auto* service = engine().services().ads) service->LoadInterstitial();
}

void IronSourceInterstitial::Show(CompletionCallback onComplete) {
  BeginRequest(std::move(onComplete), "interstitial");
  engine::AdMediation* service = engine().services().ads;
  // Readiness is asked again after the load, which helps only if the service has an ad at once.
  // Otherwise this request ends with false and the load serves a later one.
  if (service && !service->IsInterstitialReady()) Load();
  if (service && service->IsInterstitialReady()) {
    isAdsLoaded = false;
    service->ShowInterstitial();
    return;
  }
  Complete(false, "interstitial not ready");
}

// The posted work captures only the two values and nothing of this object, so it needs no lifetime
// guard.
void IronSourceInterstitial::ResultUpdated(AdsType adsType, AdsResult adsResult) {
  engine().dispatcher().Post([adsType, adsResult] { Report(adsType, adsResult); });
}

void IronSourceInterstitial::OnInterstitialReady(const engine::AdInfo&) {
  Post(&IronSourceInterstitial::InterstitialOnAdReadyEvent);
}
void IronSourceInterstitial::OnInterstitialLoadFailed(const engine::AdError&) {
  Post(&IronSourceInterstitial::InterstitialOnAdLoadFailed);
}
void IronSourceInterstitial::OnInterstitialOpened(const engine::AdInfo&) {
  Post(&IronSourceInterstitial::InterstitialOnAdOpenedEvent);
}
void IronSourceInterstitial::OnInterstitialShowFailed(const engine::AdError&,
                                                      const engine::AdInfo&) {
  Post(&IronSourceInterstitial::InterstitialOnAdShowFailedEvent);
}
void IronSourceInterstitial::OnInterstitialClosed(const engine::AdInfo&) {
  Post(&IronSourceInterstitial::InterstitialOnAdClosedEvent);
}

void IronSourceInterstitial::InterstitialOnAdReadyEvent() {
  retryAttempt_ = 0;
  isAdsLoaded = true;
  ResultUpdated(AdsType::INTERSTITIAL, AdsResult::LOADED);
}

void IronSourceInterstitial::InterstitialOnAdLoadFailed() {
  isAdsLoaded = false;
  ResultUpdated(AdsType::INTERSTITIAL, AdsResult::FAILEDTOLOAD);
  // A failed load also ends a show request that is still waiting; without one it is only logged.
  if (pending_)
    Complete(false, "interstitial load failure");
  else
    engine::Log::Info("interstitial load failure: no show request waits for it; dropped");
}

void IronSourceInterstitial::InterstitialOnAdOpenedEvent() {
  open_ = true;
  frozeTime_ = true;
  engine().SetTimeScale(0);
  ResultUpdated(AdsType::INTERSTITIAL, AdsResult::OPENING);
}

// Shared by close and show failure. open_ is cleared before the notification so that listeners
// asking whether an ad is open get false. A show that failed before opening has neither flag set,
// so it changes no clock and raises no event.
void IronSourceInterstitial::EndOpen() {
  if (frozeTime_) engine().SetTimeScale(1);
  frozeTime_ = false;
  const bool wasOpen = open_;
  open_ = false;
  if (wasOpen) FullScreenClosed();
}

void IronSourceInterstitial::InterstitialOnAdShowFailedEvent() {
  ++retryAttempt_;
  // Initialize loads a new ad after a growing delay: 2 seconds after the first failure, 4 after
  // the second. A ready report sets the count back to 0.
  Invoke("Initialize", RetryDelaySeconds(retryAttempt_), [this] { Initialize(); });
  EndOpen();
  ResultUpdated(AdsType::INTERSTITIAL, AdsResult::FAILEDTOSHOW);
  Complete(false, "interstitial show failure");
}

void IronSourceInterstitial::InterstitialOnAdClosedEvent() {
  // Must come before Complete: a completion that still saw the ad open would wait for a close
  // event that has already passed.
  EndOpen();
  Load();
  ResultUpdated(AdsType::INTERSTITIAL, AdsResult::CLOSED);
  Complete(true, "interstitial close");
}

// --- rewarded --------------------------------------------------------------------------------

void IronSourceRewarded::SubscribeEvent() {
  engine::AdMediation* service = engine().services().ads;
  if (service == nullptr || attachedTo_) return;
  attachedTo_ = service;
  service->AddRewardedListener(this);
  // Availability reported before this subscription never reached the listener, so the present
  // state is read once here.
  isAdsLoaded = service->IsRewardedVideoAvailable();
}

void IronSourceRewarded::UnSubscribeEvent() {
  if (attachedTo_) attachedTo_->RemoveRewardedListener(this);
  attachedTo_ = nullptr;
}

void IronSourceRewarded::OnDestroy() {
  UnSubscribeEvent();
  life_.End();
  if (frozeTime_) engine().SetTimeScale(1);
}

void IronSourceRewarded::Show(CompletionCallback onComplete) {
  BeginRequest(std::move(onComplete), "rewarded");
  engine::AdMediation* service = engine().services().ads;
  if (service && service->IsRewardedVideoAvailable()) {
    // Stays false until the service reports a video available again.
    isAdsLoaded = false;
    service->ShowRewardedVideo();
    return;
  }
  Complete(false, "rewarded video not available");
}

void IronSourceRewarded::ResultUpdated(AdsType adsType, AdsResult adsResult) {
  engine().dispatcher().Post([adsType, adsResult] { Report(adsType, adsResult); });
}

void IronSourceRewarded::OnRewardedAvailable(const engine::AdInfo&) { isAdsLoaded = true; }
void IronSourceRewarded::OnRewardedUnavailable() { isAdsLoaded = false; }
void IronSourceRewarded::OnRewardedOpened(const engine::AdInfo&) {
  Post(&IronSourceRewarded::RewardedVideoOnAdOpenedEvent);
}
void IronSourceRewarded::OnRewardedClosed(const engine::AdInfo&) {
  Post(&IronSourceRewarded::RewardedVideoOnAdClosedEvent);
}
void IronSourceRewarded::OnRewardedShowFailed(const engine::AdError&, const engine::AdInfo&) {
  Post(&IronSourceRewarded::RewardedVideoOnAdShowFailedEvent);
}
void IronSourceRewarded::OnRewardedEarned(const engine::AdReward&, const engine::AdInfo&) {
  Post(&IronSourceRewarded::RewardedVideoOnAdRewardedEvent);
}

void IronSourceRewarded::RewardedVideoOnAdOpenedEvent() {
  open_ = true;
  frozeTime_ = true;
  engine().SetTimeScale(0);
  ResultUpdated(AdsType::REWARDED, AdsResult::OPENING);
}

void IronSourceRewarded::EndOpen() {
  if (frozeTime_) engine().SetTimeScale(1);
  frozeTime_ = false;
  const bool wasOpen = open_;
  open_ = false;
  if (wasOpen) FullScreenClosed();
}

void IronSourceRewarded::RewardedVideoOnAdClosedEvent() {
  EndOpen();
  ResultUpdated(AdsType::REWARDED, AdsResult::CLOSED);
  // A reward that came while the ad was open has already completed the request, so no timer is
  // started. Otherwise a reward 0.4 seconds after the close cancels the timer and completes with
  // true; with none, the timer completes with false after 1 second.
  if (pending_) {
    // Closed without a reward so far: one may still come just after the close.
    engine().tweens().Kill(this);
    engine().tweens().DelayedCall(
        this, kRewardGraceSeconds,
        [this] {
          // Tested again when the timer fires, so a request already answered is not completed
          // twice.
          if (pending_) Complete(false, "rewarded ad closed without a reward");
        },
        true);
  }
}

void IronSourceRewarded::RewardedVideoOnAdRewardedEvent() {
  ResultUpdated(AdsType::REWARDED, AdsResult::EARN);
  // Without this the timer could still fire later and end a newer request with false.
  if (pending_) engine().tweens().Kill(this);  // the grace is over: the reward counts
  Complete(true, "rewarded reward");
}

void IronSourceRewarded::RewardedVideoOnAdShowFailedEvent() {
  // The clock and the open state are restored before the requester is told, as for the
  // interstitial.
  EndOpen();
  ResultUpdated(AdsType::REWARDED, AdsResult::FAILEDTOSHOW);
  if (pending_) engine().tweens().Kill(this);
  Complete(false, "rewarded show failure");
}

}  // namespace Ads
