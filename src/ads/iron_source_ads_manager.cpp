/*
 * Starts the ad network, gives its units their first load and runs the banner. Initialize may be
 * called many times, but the service is asked to start again only after a pause and never once its
 * start-up has been reported. That report sets isInitialized, initialises the full-screen units
 * and schedules the first banner. Impressions reach analytics by way of the main-thread
 * dispatcher. Hiding the banner is lasting: the manager's flag stops a scheduled one, and the
 * unit's own flag stops loads and retries.
 */
#include "ads/iron_source_ads_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/dispatcher.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace Ads {

// Doubles with each attempt and stops at 64 seconds: attempt 1 gives 2, attempt 3 gives 8, attempt
// 6 and above 64. Zero or a negative attempt gives 1.
float RetryDelaySeconds(int attempt) { return std::ldexp(1.0f, std::clamp(attempt, 0, 6)); }

// --- manager ---------------------------------------------------------------------------------

void IronSourceAdsManager::Awake() {
  Instance = this;
  IsHideBanner = false;
}

void IronSourceAdsManager::OnDestroy() {
  // The listeners added in Initialize are not removed; ending life_ makes the work they post do
  // nothing.
  life_.End();
  if (Instance == this) Instance = nullptr;
}

engine::AdMediation* IronSourceAdsManager::Service() const { return engine().services().ads; }

void IronSourceAdsManager::Initialize() {
  engine::AdMediation* service = Service();
  if (service == nullptr) {
    engine::Log::Error("Ads: no ad-mediation service in this build: ads are not started");
    return;
  }
  if (isInitialized) return;  // started once per run
  const double now = engine().realTime();
  // The readiness check calls Initialize whenever start-up has not been reported, so this spaces
  // out the repeated starts. Testing starts_ lets the first one through whatever the clock reads.
  if (starts_ > 0 && now - lastStart_ < kRestartSeconds) return;  // still starting
  // Attached once even if Init is repeated, or each impression would be logged several times.
  if (!listenersAttached_) {
    listenersAttached_ = true;
    // The listeners stay with the service for the run; the engine's dispatcher outlives every
    // report (the host shuts the service set down before the engine goes).
    engine::Dispatcher* dispatcher = &engine().dispatcher();
    const engine::LifetimeGuard guard = life_.Guard();
    service->AddImpressionListener(
        [this, dispatcher, guard](const std::optional<engine::ImpressionData>& impression) {
          if (!impression) return;
          // The impression is copied into the posted work, which may run after the reporting call
          // has returned and its argument is gone.
          dispatcher->Post([this, guard, data = *impression] {
            if (guard) OnImpressionDataReadyEvent(data);
          });
        });
    service->AddInitializationListener([this, dispatcher, guard] {
      dispatcher->Post([this, guard] {
        if (guard) SdkInitializationCompletedEvent();
      });
    });
  }
  ++starts_;
  lastStart_ = now;
  service->Init(Settings.AndroidAppKey, {engine::AdUnit::RewardedVideo,
                                         engine::AdUnit::Interstitial, engine::AdUnit::Banner});
  // The flag is set only when the second analytics service exists, so a later start tries again if
  // it was absent.
  if (!impressionsSubscribed_) {
    if (auto* second = engine().services().secondAnalytics) {
      impressionsSubscribed_ = true;
      second->SubscribeAdImpressions();
    }
  }
}

void IronSourceAdsManager::SdkInitializationCompletedEvent() {
  // A second report would initialise the units again and schedule another banner.
  if (isInitialized) {
    engine::Log::Info("Ads: start-up reported again; already initialized");
    return;
  }
  isInitialized = true;
  engine::Log::Info("Complete Sdk Initialize");
  if (auto* service = Service()) {
    service->ValidateIntegration();
    service->SetPauseGameOnFullScreenAds(true);
    service->SetTrackNetworkState(true);
  }
  if (InterstitialAds) InterstitialAds->Initialize();
  if (RewardedAds) RewardedAds->Initialize();
  // Scheduled by name so that HideBannerAds can cancel it while it waits.
  Invoke("ShowBanner", bannerShowTime, [this] { ShowBanner(); });
}

void IronSourceAdsManager::ShowBanner() {
  if (IsHideBanner) return;
  Show(AdsType::BANNER, [](bool) {});
}

// The flag covers a later ShowBanner, the cancel covers a waiting one, and HideAds covers a banner
// already loaded or loading.
void IronSourceAdsManager::HideBannerAds() {
  IsHideBanner = true;
  engine::Log::Info("Banner Hide");
  CancelInvoke("ShowBanner");
  if (BannerAds) BannerAds->HideAds();
}

void IronSourceAdsManager::AdsLogEvent(AdsType adsType, AdsResult adsResult) {
  AdsManager::AdsLogEvent(adsType, adsResult);
}

void IronSourceAdsManager::OnApplicationPause(bool paused) {
  if (auto* service = Service()) service->SetApplicationPaused(paused);
}

void IronSourceAdsManager::OnImpressionDataReadyEvent(
    const std::optional<engine::ImpressionData>& impressionData) {
  if (!impressionData) return;
  const engine::ImpressionData& d = *impressionData;
  ParamMap map;
  map.Set("ad_platform", "ironSource");
  map.Set("ad_source", d.adNetwork);
  map.Set("ad_unit_name", d.adUnit);
  map.Set("ad_format", d.instanceName);
  map.Set("currency", "USD");
  // A missing revenue is sent as an empty value, so the key is present in every event; ltv works
  // the same way.
  map.Set("value", d.revenue ? ParamValue(*d.revenue) : ParamValue());
  map.Set("ltv", d.lifetimeRevenue ? ParamValue(*d.lifetimeRevenue) : ParamValue());
  LogEvent("ad_impression", &map);
}

// --- banner ----------------------------------------------------------------------------------

void IronSourceBanner::SubscribeEvent() {
  engine::AdMediation* service = engine().services().ads;
  if (service == nullptr || attachedTo_) return;
  attachedTo_ = service;
  service->AddBannerListener(this);
}

void IronSourceBanner::UnSubscribeEvent() {
  if (attachedTo_) attachedTo_->RemoveBannerListener(this);
  attachedTo_ = nullptr;
}

void IronSourceBanner::Initialize() {
  if (hidden_) {
    engine::Log::Info("Banner: hidden for good; no new banner is loaded");
    return;
  }
  engine::AdMediation* service = engine().services().ads;
  if (service == nullptr) return;
  // Runs for each show and each retry, so the previous banner is removed before a new one is
  // requested.
  service->DestroyBanner();
  service->LoadBanner(engine::BannerSize::Smart, engine::BannerPosition::Bottom, placementName);
  service->SetSmartBannerAdaptive(true);
}

void IronSourceBanner::Show(CompletionCallback onComplete) {
  Initialize();
  // Answers at once, without waiting for the load: true means only that the banner is not hidden
  // for good, not that one is on screen.
  if (onComplete) onComplete(!hidden_);
}

void IronSourceBanner::ResultUpdated(AdsType adsType, AdsResult adsResult) {
  engine().dispatcher().Post([adsType, adsResult] {
    if (IronSourceAdsManager::Instance)
      IronSourceAdsManager::Instance->AdsLogEvent(adsType, adsResult);
  });
}

void IronSourceBanner::HideAds() {
  hidden_ = true;
  // A retry may be waiting after a failed load; it is dropped here, and hidden_ stops any later
  // Initialize.
  CancelInvoke("Initialize");
  if (auto* service = engine().services().ads) service->HideBanner();
  engine::Log::Info("Hide Banner");
}

void IronSourceBanner::OnBannerLoaded(const engine::AdInfo&) {
  Post(&IronSourceBanner::BannerOnAdLoadedEvent);
}
void IronSourceBanner::OnBannerLoadFailed(const engine::AdError&) {
  Post(&IronSourceBanner::BannerOnAdLoadFailedEvent);
}
void IronSourceBanner::OnBannerScreenDismissed(const engine::AdInfo&) {
  Post(&IronSourceBanner::BannerOnAdScreenDismissedEvent);
}

void IronSourceBanner::BannerOnAdLoadedEvent() {
  retryAttempt_ = 0;
  isAdsLoaded = true;
  ResultUpdated(AdsType::BANNER, AdsResult::LOADED);
}

void IronSourceBanner::BannerOnAdLoadFailedEvent() {
  // A load begun before the banner was hidden can still fail afterwards.
  if (hidden_) return;  // hidden for good: no retry
  // Failures in a row wait 2, 4, 8 seconds and so on; a successful load starts the count again
  // from 0.
  ++retryAttempt_;
  Invoke("Initialize", RetryDelaySeconds(retryAttempt_), [this] { Initialize(); });
}

void IronSourceBanner::BannerOnAdScreenDismissedEvent() {
  ResultUpdated(AdsType::BANNER, AdsResult::CLOSED);
}

}  // namespace Ads
