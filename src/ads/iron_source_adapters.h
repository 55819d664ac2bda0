// The interstitial and rewarded adapters: each keeps isAdsLoaded in step with the ad network,
// shows an ad on request, stops the game clock while its ad is open and reports every result
// to analytics.
//
// Every show request completes exactly once (AdsAbstract):
//   - interstitial: true at the close; false when the show fails (at once or after opening);
//   - rewarded: true at the reward; false when the show fails; false when the ad closed without
//     a reward and none came within kRewardGraceSeconds of real time after the close (some
//     networks send the reward just after the close; one within the grace still counts).
// Later reports for a completed request are dropped with a log line.
//
// Time scale: the adapter that set it to 0 when its ad opened sets it back to 1 when that ad
// closes or fails to show, so a full-screen ad never leaves the game frozen.
//
// Threads: the network may report on any thread. Every handler posts its work to the main-thread
// dispatcher with the component's lifetime guard (engine/lifetime.h), so work that lands after
// the component is gone does nothing; only the rewarded availability flag is written on the
// reporting thread, and it is atomic.
#pragma once

#include <atomic>
#include <memory>

#include "ads/ads_abstract.h"
#include "engine/lifetime.h"
#include "engine/services/ad_mediation_service.h"

namespace Ads {

class IronSourceInterstitial : public AdsAbstract, private engine::InterstitialAdListener {
 public:
  void Initialize() override { Load(); }
  void SubscribeEvent() override;
  void Load() override;
  void Show(CompletionCallback onComplete) override;
  void ResultUpdated(AdsType adsType, AdsResult adsResult) override;
  void UnSubscribeEvent() override;

  void Start() override { SubscribeEvent(); }
  void OnDestroy() override;

  int retryAttempt() const { return retryAttempt_; }

 private:
  void OnInterstitialReady(const engine::AdInfo&) override;
  void OnInterstitialLoadFailed(const engine::AdError&) override;
  void OnInterstitialOpened(const engine::AdInfo&) override;
  void OnInterstitialShowFailed(const engine::AdError&, const engine::AdInfo&) override;
  void OnInterstitialClosed(const engine::AdInfo&) override;
  void InterstitialOnAdReadyEvent();
  void InterstitialOnAdLoadFailed();
  void InterstitialOnAdOpenedEvent();
  void InterstitialOnAdShowFailedEvent();
  void InterstitialOnAdClosedEvent();
  void EndOpen();

  int retryAttempt_ = 0;
  bool frozeTime_ = false;
  engine::AdMediation* attachedTo_ = nullptr;
};

class IronSourceRewarded : public AdsAbstract, private engine::RewardedAdListener {
 public:
  static constexpr float kRewardGraceSeconds = 1;

  void Initialize() override {}
  void SubscribeEvent() override;
  void Load() override {}
  void Show(CompletionCallback onComplete) override;
  void ResultUpdated(AdsType adsType, AdsResult adsResult) override;
  void UnSubscribeEvent() override;

  void Start() override { SubscribeEvent(); }
  void OnDestroy() override;

 private:
  void OnRewardedOpened(const engine::AdInfo&) override;
  void OnRewardedClosed(const engine::AdInfo&) override;
  void OnRewardedAvailable(const engine::AdInfo&) override;
  void OnRewardedUnavailable() override;
  void OnRewardedShowFailed(const engine::AdError&, const engine::AdInfo&) override;
  void OnRewardedEarned(const engine::AdReward&, const engine::AdInfo&) override;
  void RewardedVideoOnAdOpenedEvent();
  void RewardedVideoOnAdClosedEvent();
  void RewardedVideoOnAdShowFailedEvent();
  void RewardedVideoOnAdRewardedEvent();
  void EndOpen();

  bool frozeTime_ = false;
  engine::AdMediation* attachedTo_ = nullptr;
};

}  // namespace Ads
