/*
 * Starts the mediation service, waits for its start-up report and only then sets its options,
 * initializes the full-screen adapters and schedules the banner. Service callbacks reach the
 * manager through a shared Life object: its mutex guards the owner pointer against destruction
 * while work is being posted, and the posted work checks the owner again before running. Awake
 * must come before Initialize, since it creates that object. The banner adapter keeps its own
 * token and its own retry loop, which ends for good once the banner is hidden.
 */
#include "ads/iron_source_ads_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace Ads {

// Computes 1 * 2^attempt with the exponent held to 0..6: attempt 3 gives 8, attempt 9 is cut to 6
// and gives 64, and zero or a negative attempt gives 1.
float RetryDelaySeconds(int attempt) { return std::ldexp(1.0f, std::clamp(attempt, 0, 6)); }

// --- manager ---------------------------------------------------------------------------------

void IronSourceAdsManager::Awake() {
  Instance = this;
  IsHideBanner = false;
  life_ = std::make_shared<Life>();
  life_->owner = this;
}

void IronSourceAdsManager::OnDestroy() {
  if (life_) {
    // Waits for a callback that is posting through the owner on another thread; once the lock is
    // released, later callbacks see null and stop.
    std::lock_guard lock(life_->mutex);
    life_->owner = nullptr;
  }
  // Another manager may have taken over Instance in its own Awake, so only this object's own entry
  // is cleared.
  if (Instance == this) Instance = nullptr;
}

engine::AdMediation* IronSourceAdsManager::Service() const { return engine().services().ads; }

void IronSourceAdsManager::PostToOwner(const std::shared_ptr<Life>& life,
                                       void (*step)(IronSourceAdsManager&, const void*),
                                       const void* data) {
  // Held from the check until the work is posted, so the owner cannot finish OnDestroy in between.
  // The data pointer is passed on uncopied and must outlive the queued step; the one caller passes
  // null.
  std::lock_guard lock(life->mutex);
  if (life->owner == nullptr) return;
  std::weak_ptr<Life> weak = life;
  life->owner->engine().dispatcher().Post([weak, step, data] {
    auto alive = weak.lock();
    if (!alive || alive->owner == nullptr) return;  // read on the main thread only
    step(*alive->owner, data);
  });
}

void IronSourceAdsManager::Initialize() {
  engine::AdMediation* service = Service();
  if (service == nullptr) {
    engine::Log::Error("Ads: no ad-mediation service in this build: ads are not started");
    return;
  }
  if (isInitialized) return;  // started once per run
  const double now = engine().realTime();
  // After a start at 100 s, a call at 120 s is ignored and one at 130 s goes through. The starts_
  // test is needed because lastStart_ begins at 0: without it, a first call in the first 30 s
  // would be refused.
  if (starts_ > 0 && now - lastStart_ < kRestartSeconds) return;  // still starting
  if (!listenersAttached_) {
    // Attached before Init, so a report raised during that call already has a listener. The flag
    // keeps a repeated start from attaching a second pair, which would report each impression
    // twice.
    listenersAttached_ = true;
    // The listeners keep Life alive rather than pointing at the manager, so they can still look up
    // the owner after it is destroyed.
    std::shared_ptr<Life> life = life_;
    service->AddImpressionListener([life](const std::optional<engine::ImpressionData>& impression) {
      if (!impression) return;
      // Copied, because the posted work runs after the callback has returned. The shared pointer
      // keeps the copy alive until then, which the raw pointer of PostToOwner could not do.
      auto data = std::make_shared<const engine::ImpressionData>(*impression);
      std::lock_guard lock(life->mutex);
      if (life->owner == nullptr) return;
      std::weak_ptr<Life> weak = life;
      life->owner->engine().dispatcher().Post([weak, data] {
        auto alive = weak.lock();
        if (!alive || alive->owner == nullptr) return;
        alive->owner->OnImpressionDataReadyEvent(*data);
      });
    });
    service->AddInitializationListener([life] {
      PostToOwner(
          life, [](IronSourceAdsManager& m, const void*) { m.SdkInitializationCompletedEvent(); },
          nullptr);
    });
  }
  ++starts_;
  lastStart_ = now;
  service->Init(Settings.AndroidAppKey, {engine::AdUnit::RewardedVideo,
                                         engine::AdUnit::Interstitial, engine::AdUnit::Banner});
  if (!impressionsSubscribed_) {
    if (auto* second = engine().services().secondAnalytics) {
      // Set only when the second analytics service exists; without it, a later start call tries
      // again.
      impressionsSubscribed_ = true;
      second->SubscribeAdImpressions();
    }
  }
}

void IronSourceAdsManager::SdkInitializationCompletedEvent() {
  // Repeated starts can bring repeated reports; a second pass would initialize the adapters and
  // schedule the banner again.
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

void IronSourceAdsManager::HideBannerAds() {
  // The flag covers a ShowBanner call that comes after this one, while CancelInvoke stops the one
  // still waiting.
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
  // An unknown revenue is sent as an empty value under its key, not as 0, which would read as a
  // real amount. The lifetime value below follows the same rule.
  map.Set("value", d.revenue ? ParamValue(*d.revenue) : ParamValue());
  map.Set("ltv", d.lifetimeRevenue ? ParamValue(*d.lifetimeRevenue) : ParamValue());
  LogEvent("ad_impression", &map);
}

// --- banner ----------------------------------------------------------------------------------

void IronSourceBanner::SubscribeEvent() {
  self_ = std::make_shared<IronSourceBanner*>(this);
  engine::AdMediation* service = engine().services().ads;
  if (service == nullptr || attachedTo_) return;
  attachedTo_ = service;
  service->AddBannerListener(this);
}

void IronSourceBanner::UnSubscribeEvent() {
  if (attachedTo_) attachedTo_->RemoveBannerListener(this);
  attachedTo_ = nullptr;
  // Steps still queued are dropped from here on, until SubscribeEvent makes a new token.
  if (self_) *self_ = nullptr;
}

void IronSourceBanner::Initialize() {
  if (hidden_) {
    engine::Log::Info("Banner: hidden for good; no new banner is loaded");
    return;
  }
  engine::AdMediation* service = engine().services().ads;
  if (service == nullptr) return;
  // The old banner is destroyed first, so every show or retry replaces it instead of adding
  // another.
  service->DestroyBanner();
  service->LoadBanner(engine::BannerSize::Smart, engine::BannerPosition::Bottom, placementName);
  service->SetSmartBannerAdaptive(true);
}

void IronSourceBanner::Show(CompletionCallback onComplete) {
  Initialize();
  // Runs the callback within the call, without waiting for the load: true means the banner was not
  // hidden, not that an ad is on screen.
  if (onComplete) onComplete(!hidden_);
}

void IronSourceBanner::ResultUpdated(AdsType adsType, AdsResult adsResult) {
  engine().dispatcher().Post([adsType, adsResult] {
    if (IronSourceAdsManager::Instance)
      IronSourceAdsManager::Instance->AdsLogEvent(adsType, adsResult);
  });
}

void IronSourceBanner::HideAds() {
  // Nothing here sets this back to false, so every later Initialize returns early and Show
  // completes false.
  hidden_ = true;
  CancelInvoke("Initialize");
  if (auto* service = engine().services().ads) service->HideBanner();
  engine::Log::Info("Hide Banner");
}

void IronSourceBanner::Post(void (IronSourceBanner::*step)()) {
  std::weak_ptr<IronSourceBanner*> weak = self_;
  engine().dispatcher().Post([weak, step] {
    auto self = weak.lock();
    if (self && *self) ((**self).*step)();
  });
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
  if (hidden_) return;  // hidden for good: no retry
  ++retryAttempt_;
  // Each failure in a row doubles the wait up to the cap, and a successful load sets the count
  // back to 0. The name has to match the one HideAds cancels.
  Invoke("Initialize", RetryDelaySeconds(retryAttempt_), [this] { Initialize(); });
}

void IronSourceBanner::BannerOnAdScreenDismissedEvent() {
  ResultUpdated(AdsType::BANNER, AdsResult::CLOSED);
}

}  // namespace Ads
