/*
 * Simulates an ad service whose loads and shows follow outcomes and delays set beforehand. A
 * request copies its settings under mutex_ and hands the rest to scheduler_, whose callbacks
 * update the state and then report to the listeners with the lock released. Init has to complete
 * before a load can succeed. Banners and interstitials are loaded on request, while rewarded
 * videos load by themselves after initialization and after each show that began with an ad
 * available.
 */
#include "backends/headless/ad_mediation.h"

#include <algorithm>

namespace engine {

namespace {

const char* UnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::RewardedVideo:
      return "rewarded_video";
    case AdUnit::Interstitial:
      return "interstitial";
    case AdUnit::Banner:
      return "banner";
  }
  return "unknown";
}

const AdError kNotStarted{508, "service not started"};
const AdError kNoFill{509, "no fill"};
const AdError kNothingToShow{520, "no ad ready to show"};
const AdError kShowFailed{1022, "ad failed to show"};

}  // namespace

template <class L>
void HeadlessAdMediation::Listeners<L>::Remove(L* l) {
  auto it = std::find(list.rbegin(), list.rend(), l);
  // base() of a reverse iterator points one past its element, so it is advanced first. In {A, B,
  // A}, removing A finds index 2; base() alone would give 3, after next it gives 2.
  if (it != list.rend()) list.erase(std::next(it).base());
}

AdInfo HeadlessAdMediation::Info(AdUnit unit) { return {UnitName(unit), "headless", "headless"}; }

void HeadlessAdMediation::AddImpressionListener(ImpressionListener listener) {
  calls_.Add("AddImpressionListener");
  std::lock_guard lock(mutex_);
  impressionListeners_.push_back(std::move(listener));
}

void HeadlessAdMediation::AddInitializationListener(InitializationListener listener) {
  calls_.Add("AddInitializationListener");
  std::lock_guard lock(mutex_);
  initListeners_.push_back(std::move(listener));
}

void HeadlessAdMediation::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
  std::string detail = appKey;
  // The units serve only the call record; they do not limit which ads can be loaded.
  for (AdUnit unit : units) detail += std::string(" ") + UnitName(unit);
  calls_.Add("Init", detail);
  double delay;
  {
    std::lock_guard lock(mutex_);
    if (initStarted_) return;  // the service starts once; later calls change nothing
    initStarted_ = true;
    delay = initDelay_;
  }
  scheduler_.After(delay, [this] { CompleteInitialization(); });
}

void HeadlessAdMediation::SetPauseGameOnFullScreenAds(bool on) {
  calls_.Add("SetPauseGameOnFullScreenAds", on ? "true" : "false");
}

void HeadlessAdMediation::SetTrackNetworkState(bool on) {
  calls_.Add("SetTrackNetworkState", on ? "true" : "false");
}

void HeadlessAdMediation::SetApplicationPaused(bool paused) {
  calls_.Add("SetApplicationPaused", paused ? "true" : "false");
}

void HeadlessAdMediation::LoadBanner(BannerSize size, BannerPosition position,
                                     const std::string& placement) {
  calls_.Add("LoadBanner", std::string(size == BannerSize::Smart ? "smart" : "standard") +
                               (position == BannerPosition::Bottom ? " bottom " : " top ") +
                               placement);
  int generation;
  Load load;
  {
    std::lock_guard lock(mutex_);
    // Outcome and generation are fixed at the time of the request, so a later SetBannerLoad
    // affects only later loads.
    generation = bannerGeneration_;
    load = bannerLoad_;
  }
  scheduler_.After(load.delay, [this, generation, load] {
    std::optional<ImpressionData> impression;
    bool loaded = false;
    {
      std::lock_guard lock(mutex_);
      // DestroyBanner has run since the request, so the result is dropped without any report. A
      // load begun at generation 0 ends here once the counter is 1.
      if (generation != bannerGeneration_) return;
      loaded = initialized_ && load.succeeds;
      if (loaded) {
        bannerLoaded_ = true;
        // A finished load shows the banner even if HideBanner was called while it was loading.
        bannerHidden_ = false;
        impression = impression_;
      }
    }
    if (!loaded) {
      // Initialized() takes mutex_ itself, so it is called after the block above has released it.
      const AdError error = Initialized() ? kNoFill : kNotStarted;
      EmitBanner([&](BannerAdListener& l) { l.OnBannerLoadFailed(error); });
      return;
    }
    EmitBanner([](BannerAdListener& l) { l.OnBannerLoaded(Info(AdUnit::Banner)); });
    if (impression) EmitImpression(impression);
  });
}

void HeadlessAdMediation::DestroyBanner() {
  calls_.Add("DestroyBanner");
  std::lock_guard lock(mutex_);
  // Besides removing the current banner, this cancels the loads still waiting in the scheduler.
  ++bannerGeneration_;
  bannerLoaded_ = false;
}

void HeadlessAdMediation::HideBanner() {
  calls_.Add("HideBanner");
  std::lock_guard lock(mutex_);
  // The banner stays loaded, and the next successful load clears the flag.
  bannerHidden_ = true;
}

void HeadlessAdMediation::SetSmartBannerAdaptive(bool adaptive) {
  calls_.Add("SetSmartBannerAdaptive", adaptive ? "true" : "false");
}

void HeadlessAdMediation::LoadInterstitial() {
  calls_.Add("LoadInterstitial");
  Load load;
  {
    std::lock_guard lock(mutex_);
    load = interstitialLoad_;
  }
  scheduler_.After(load.delay, [this, load] {
    bool ready = false;
    bool started = false;
    {
      std::lock_guard lock(mutex_);
      // Initialization is checked when the load ends, not when it is requested: a load with a 2
      // second delay succeeds if initialization completes after 1 second.
      started = initialized_;
      ready = started && load.succeeds;
      // A failed load leaves an ad that was already ready in place.
      if (ready) interstitialReady_ = true;
    }
    if (ready) {
      EmitInterstitial(
          [](InterstitialAdListener& l) { l.OnInterstitialReady(Info(AdUnit::Interstitial)); });
    } else {
      const AdError error = started ? kNoFill : kNotStarted;
      EmitInterstitial([&](InterstitialAdListener& l) { l.OnInterstitialLoadFailed(error); });
    }
  });
}

bool HeadlessAdMediation::IsInterstitialReady() const {
  std::lock_guard lock(mutex_);
  return interstitialReady_;
}

// Shared by both full-screen formats. The flag is set before the impression is reported, so an
// impression listener already sees FullScreenOpen() as true.
void HeadlessAdMediation::OpenFullScreen() {
  std::optional<ImpressionData> impression;
  {
    std::lock_guard lock(mutex_);
    fullScreenOpen_ = true;
    impression = impression_;
  }
  if (impression) EmitImpression(impression);
}

void HeadlessAdMediation::ShowInterstitial() {
  calls_.Add("ShowInterstitial");
  Show show;
  bool ready;
  {
    std::lock_guard lock(mutex_);
    ready = interstitialReady_;
    // The ad is used up by the request itself, even if showing it then fails. A second call
    // without a new load reports kNothingToShow.
    interstitialReady_ = false;
    show = interstitialShow_;
  }
  const AdInfo info = Info(AdUnit::Interstitial);
  // Of the outcomes only ShowFailed matters for an interstitial; any other opens it and closes it
  // after openSeconds.
  if (!ready || show.outcome == HeadlessAdOutcome::ShowFailed) {
    const AdError error = ready ? kShowFailed : kNothingToShow;
    scheduler_.After(0, [this, error, info] {
      EmitInterstitial([&](InterstitialAdListener& l) { l.OnInterstitialShowFailed(error, info); });
    });
    return;
  }
  scheduler_.After(0, [this, show, info] {
    EmitInterstitial([&](InterstitialAdListener& l) { l.OnInterstitialOpened(info); });
    EmitInterstitial([&](InterstitialAdListener& l) { l.OnInterstitialShowSucceeded(info); });
    OpenFullScreen();
    scheduler_.After(show.openSeconds, [this, info] {
      {
        std::lock_guard lock(mutex_);
        // Cleared before the report, so a listener told of the closing finds no full-screen ad
        // open.
        fullScreenOpen_ = false;
      }
      EmitInterstitial([&](InterstitialAdListener& l) { l.OnInterstitialClosed(info); });
    });
  });
}

bool HeadlessAdMediation::IsRewardedVideoAvailable() const {
  std::lock_guard lock(mutex_);
  return rewardedAvailable_;
}

// Runs once initialization completes and again after a show that had an ad, whether it opened or
// failed. A load set to fail is not reported and not retried, so changing the setting with
// SetRewardedLoad does not by itself start another.
void HeadlessAdMediation::StartRewardedLoad() {
  Load load;
  {
    std::lock_guard lock(mutex_);
    load = rewardedLoad_;
  }
  if (!load.succeeds) return;  // stays unavailable
  scheduler_.After(load.delay, [this] {
    {
      std::lock_guard lock(mutex_);
      // Another load got there first; availability is reported once per change, not once per load.
      if (rewardedAvailable_) return;
      rewardedAvailable_ = true;
    }
    EmitRewarded([](RewardedAdListener& l) { l.OnRewardedAvailable(Info(AdUnit::RewardedVideo)); });
  });
}

void HeadlessAdMediation::ShowRewardedVideo() {
  calls_.Add("ShowRewardedVideo");
  Show show;
  bool available;
  {
    std::lock_guard lock(mutex_);
    available = rewardedAvailable_;
    // Taken under the same lock as the check, so two calls cannot both use one ad.
    rewardedAvailable_ = false;
    show = rewardedShow_;
  }
  const AdInfo info = Info(AdUnit::RewardedVideo);
  // Nothing was used up, so this path reports the failure and starts no load.
  if (!available) {
    scheduler_.After(0, [this, info] {
      EmitRewarded([&](RewardedAdListener& l) { l.OnRewardedShowFailed(kNothingToShow, info); });
    });
    return;
  }
  scheduler_.After(0, [this, show, info] {
    // Reported before the outcome is looked at, because the ad is spent whether it opens or fails.
    EmitRewarded([](RewardedAdListener& l) { l.OnRewardedUnavailable(); });
    if (show.outcome == HeadlessAdOutcome::ShowFailed) {
      EmitRewarded([&](RewardedAdListener& l) { l.OnRewardedShowFailed(kShowFailed, info); });
      StartRewardedLoad();
      return;
    }
    EmitRewarded([&](RewardedAdListener& l) { l.OnRewardedOpened(info); });
    OpenFullScreen();
    scheduler_.After(show.openSeconds, [this, show, info] {
      // Only a watched ad earns the reward, and it is reported before the closing.
      // FullScreenOpen() is still true for the reward listeners and false for the closing ones.
      if (show.outcome == HeadlessAdOutcome::Watched) {
        const AdReward reward{"DefaultRewardedVideo", "Reward", 1};
        EmitRewarded([&](RewardedAdListener& l) { l.OnRewardedEarned(reward, info); });
      }
      {
        std::lock_guard lock(mutex_);
        fullScreenOpen_ = false;
      }
      EmitRewarded([&](RewardedAdListener& l) { l.OnRewardedClosed(info); });
      // Started after the closing report, so the next ad is announced as available only after this
      // one has been closed.
      StartRewardedLoad();
    });
  });
}

// Listeners of the three ad formats are kept as plain pointers, so each must stay alive until it
// has been removed and no report is still running.
void HeadlessAdMediation::AddBannerListener(BannerAdListener* listener) {
  calls_.Add("AddBannerListener");
  std::lock_guard lock(mutex_);
  banner_.Add(listener);
}

void HeadlessAdMediation::RemoveBannerListener(BannerAdListener* listener) {
  calls_.Add("RemoveBannerListener");
  std::lock_guard lock(mutex_);
  banner_.Remove(listener);
}

void HeadlessAdMediation::AddInterstitialListener(InterstitialAdListener* listener) {
  calls_.Add("AddInterstitialListener");
  std::lock_guard lock(mutex_);
  interstitial_.Add(listener);
}

void HeadlessAdMediation::RemoveInterstitialListener(InterstitialAdListener* listener) {
  calls_.Add("RemoveInterstitialListener");
  std::lock_guard lock(mutex_);
  interstitial_.Remove(listener);
}

void HeadlessAdMediation::AddRewardedListener(RewardedAdListener* listener) {
  calls_.Add("AddRewardedListener");
  std::lock_guard lock(mutex_);
  rewarded_.Add(listener);
}

void HeadlessAdMediation::RemoveRewardedListener(RewardedAdListener* listener) {
  calls_.Add("RemoveRewardedListener");
  std::lock_guard lock(mutex_);
  rewarded_.Remove(listener);
}

void HeadlessAdMediation::SetInitializationDelay(double seconds) {
  std::lock_guard lock(mutex_);
  // Init reads the delay once, so a change after the first Init has no effect.
  initDelay_ = seconds;
}

void HeadlessAdMediation::SetBannerLoad(bool succeeds, double delaySeconds) {
  std::lock_guard lock(mutex_);
  bannerLoad_ = {succeeds, delaySeconds};
}

void HeadlessAdMediation::SetInterstitialLoad(bool succeeds, double delaySeconds) {
  std::lock_guard lock(mutex_);
  interstitialLoad_ = {succeeds, delaySeconds};
}

void HeadlessAdMediation::SetRewardedLoad(bool succeeds, double delaySeconds) {
  std::lock_guard lock(mutex_);
  // Read when a load starts, so for the first ad it must be set before initialization completes.
  rewardedLoad_ = {succeeds, delaySeconds};
}

void HeadlessAdMediation::SetInterstitialShow(HeadlessAdOutcome outcome, double openSeconds) {
  std::lock_guard lock(mutex_);
  interstitialShow_ = {outcome, openSeconds};
}

void HeadlessAdMediation::SetRewardedShow(HeadlessAdOutcome outcome, double openSeconds) {
  std::lock_guard lock(mutex_);
  rewardedShow_ = {outcome, openSeconds};
}

void HeadlessAdMediation::SetImpression(std::optional<ImpressionData> impression) {
  std::lock_guard lock(mutex_);
  // Without a value no impressions are reported. A banner reads this when its load finishes, a
  // full-screen ad when it opens.
  impression_ = std::move(impression);
}

void HeadlessAdMediation::CompleteInitialization() {
  std::vector<InitializationListener> listeners;
  {
    std::lock_guard lock(mutex_);
    // Set before the listeners run, so a load they request from the callback can succeed.
    initialized_ = true;
    listeners = initListeners_;
  }
  // This runs once, so a listener added after the copy was taken is not called.
  for (auto& listener : listeners) listener();
  StartRewardedLoad();
}

void HeadlessAdMediation::EmitImpression(const std::optional<ImpressionData>& impression) {
  std::vector<ImpressionListener> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = impressionListeners_;
  }
  for (auto& listener : listeners) listener(impression);
}

// The list is copied so that listeners run without the lock and may add or remove listeners
// meanwhile. Such a change counts from the next report: one removed during this report is still
// called if its turn has not come. The other Emit methods work the same way.
void HeadlessAdMediation::EmitBanner(const std::function<void(BannerAdListener&)>& report) {
  std::vector<BannerAdListener*> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = banner_.list;
  }
  for (auto* listener : listeners) report(*listener);
}

void HeadlessAdMediation::EmitInterstitial(
    const std::function<void(InterstitialAdListener&)>& report) {
  std::vector<InterstitialAdListener*> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = interstitial_.list;
  }
  for (auto* listener : listeners) report(*listener);
}

void HeadlessAdMediation::EmitRewarded(const std::function<void(RewardedAdListener&)>& report) {
  std::vector<RewardedAdListener*> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = rewarded_.list;
  }
  for (auto* listener : listeners) report(*listener);
}

bool HeadlessAdMediation::Initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

bool HeadlessAdMediation::BannerShown() const {
  std::lock_guard lock(mutex_);
  // Hiding and loading are tracked apart, so a hidden banner counts as loaded but not as shown.
  return bannerLoaded_ && !bannerHidden_;
}

bool HeadlessAdMediation::FullScreenOpen() const {
  std::lock_guard lock(mutex_);
  return fullScreenOpen_;
}

}  // namespace engine
