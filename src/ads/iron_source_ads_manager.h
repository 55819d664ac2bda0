// IronSourceAdsManager: the pacing core bound to the ad-mediation service. It starts the service
// with the application key and the three units, marks the core initialised when the service
// reports its start-up complete, schedules the banner, forwards the app's pause state and turns
// every impression into the analytics event "ad_impression".
//
// The service is started once per run. Its listeners are attached once, before the first start
// call; while start-up has not completed a start call may be repeated (recovery) at most once per
// kRestartSeconds of real time, never attaching a listener again. Impression revenue is
// subscribed once. So every impression is reported once, however many readiness checks ran.
//
// Threads: the service may report start-up and impressions on any thread; both handlers post
// their work to the main-thread dispatcher with the component's lifetime guard
// (engine/lifetime.h), so a report that arrives after it is gone does nothing.
//
// IronSourceBanner: the banner adapter. It attaches its handlers when it starts, like the other
// two; Show requests a fresh banner and completes true once it is requested. A failed load is
// retried after 2, 4, 8, 16, 32, 64, 64, ... seconds; HideAds cancels a pending retry, and a
// retry does nothing once the banner was hidden.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/ads_abstract.h"
#include "ads/ads_manager.h"
#include "engine/lifetime.h"
#include "engine/services/ad_mediation_service.h"

namespace Ads {

// The mediation service's settings asset: the one value the manager reads.
struct IronSourceMediationSettings {
  std::string AndroidAppKey;
};

class IronSourceAdsManager : public AdsManager {
 public:
  static constexpr float kRestartSeconds = 30;
  static inline IronSourceAdsManager* Instance = nullptr;

  bool isTestAds = false;  // no operation reads it
  IronSourceMediationSettings Settings;

  void Initialize() override;
  void HideBannerAds() override;
  void AdsLogEvent(AdsType adsType, AdsResult adsResult) override;
  using AdsManager::Initialize;

  // Start calls made on the service in this run.
  int serviceStarts() const { return starts_; }

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void SdkInitializationCompletedEvent();
  void OnImpressionDataReadyEvent(const std::optional<engine::ImpressionData>& impressionData);
  void ShowBanner();
  engine::AdMediation* Service() const;

  bool IsHideBanner = false;
  bool listenersAttached_ = false;
  bool impressionsSubscribed_ = false;
  int starts_ = 0;
  double lastStart_ = 0;
  engine::Lifetime life_;
};

class IronSourceBanner : public AdsAbstract, private engine::BannerAdListener {
 public:
  void Initialize() override;
  void SubscribeEvent() override;
  void Load() override {}
  void Show(CompletionCallback onComplete) override;
  void ResultUpdated(AdsType adsType, AdsResult adsResult) override;
  void UnSubscribeEvent() override;
  void HideAds() override;

  void Start() override { SubscribeEvent(); }
  void OnDestroy() override {
    UnSubscribeEvent();
    life_.End();
  }

  int retryAttempt() const { return retryAttempt_; }

 private:
  void OnBannerLoaded(const engine::AdInfo&) override;
  void OnBannerLoadFailed(const engine::AdError&) override;
  void OnBannerScreenDismissed(const engine::AdInfo&) override;
  void BannerOnAdLoadedEvent();
  void BannerOnAdLoadFailedEvent();
  void BannerOnAdScreenDismissedEvent();

  int retryAttempt_ = 0;
  bool hidden_ = false;
  engine::AdMediation* attachedTo_ = nullptr;
};

// 2 to the power min(6, attempt): the wait before retry number `attempt`.
float RetryDelaySeconds(int attempt);

}  // namespace Ads
