// Headless ad-mediation service: a scripted ad network. Start-up, loads and shows answer
// through the scheduler (on the main thread) as the script says; a full-screen ad stays open
// for a scripted number of real seconds. Tests that need reports from other threads, or in
// an order the script does not give, raise them directly with the Emit functions, from any
// thread. Every call is recorded.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/scheduler.h"
#include "engine/services/ad_mediation_service.h"

namespace engine {

// How a shown full-screen ad ends: watched to the end (a rewarded ad earns its reward),
// closed early (no reward), or not shown at all.
enum class HeadlessAdOutcome { Watched, ClosedEarly, ShowFailed };

class HeadlessAdMediation : public AdMediation {
 public:
  explicit HeadlessAdMediation(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  void AddImpressionListener(ImpressionListener listener) override;
  void AddInitializationListener(InitializationListener listener) override;
  void Init(const std::string& appKey, const std::vector<AdUnit>& units) override;
  void ValidateIntegration() override { calls_.Add("ValidateIntegration"); }
  void SetPauseGameOnFullScreenAds(bool on) override;
  void SetTrackNetworkState(bool on) override;
  void SetApplicationPaused(bool paused) override;
  void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement) override;
  void DestroyBanner() override;
  void HideBanner() override;
  void SetSmartBannerAdaptive(bool adaptive) override;
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() const override;
  void ShowRewardedVideo() override;
  void AddBannerListener(BannerAdListener* listener) override;
  void RemoveBannerListener(BannerAdListener* listener) override;
  void AddInterstitialListener(InterstitialAdListener* listener) override;
  void RemoveInterstitialListener(InterstitialAdListener* listener) override;
  void AddRewardedListener(RewardedAdListener* listener) override;
  void RemoveRewardedListener(RewardedAdListener* listener) override;

  // Script. Delays are real seconds; kNever: never by itself.
  void SetInitializationDelay(double seconds);  // after the first Init
  void SetBannerLoad(bool succeeds, double delaySeconds = 0);
  void SetInterstitialLoad(bool succeeds, double delaySeconds = 0);
  void SetRewardedLoad(bool succeeds, double delaySeconds = 0);  // after start-up and each show
  void SetInterstitialShow(HeadlessAdOutcome outcome, double openSeconds = 0);
  void SetRewardedShow(HeadlessAdOutcome outcome, double openSeconds = 0);
  // Reported once per opened full-screen ad and per loaded banner; nullopt: none.
  void SetImpression(std::optional<ImpressionData> impression);

  // Direct reports, on the calling thread, to the listeners subscribed at the call.
  void CompleteInitialization();  // marks the service started, then tells its listeners
  void EmitImpression(const std::optional<ImpressionData>& impression);
  void EmitBanner(const std::function<void(BannerAdListener&)>& report);
  void EmitInterstitial(const std::function<void(InterstitialAdListener&)>& report);
  void EmitRewarded(const std::function<void(RewardedAdListener&)>& report);

  // Inspection.
  const CallLog& calls() const { return calls_; }
  bool Initialized() const;
  bool BannerShown() const;  // loaded and not hidden or destroyed
  bool FullScreenOpen() const;

  static AdInfo Info(AdUnit unit);

 private:
  template <class L>
  struct Listeners {
    std::vector<L*> list;
    void Add(L* l) { list.push_back(l); }
    void Remove(L* l);
  };
  struct Load {
    bool succeeds = true;
    double delay = 0;
  };
  struct Show {
    HeadlessAdOutcome outcome = HeadlessAdOutcome::Watched;
    double openSeconds = 0;
  };
  void StartRewardedLoad();
  void OpenFullScreen();

  HeadlessScheduler& scheduler_;
  CallLog calls_;
  mutable std::mutex mutex_;
  std::vector<ImpressionListener> impressionListeners_;
  std::vector<InitializationListener> initListeners_;
  Listeners<BannerAdListener> banner_;
  Listeners<InterstitialAdListener> interstitial_;
  Listeners<RewardedAdListener> rewarded_;
  double initDelay_ = 0;
  Load bannerLoad_, interstitialLoad_, rewardedLoad_;
  Show interstitialShow_, rewardedShow_;
  std::optional<ImpressionData> impression_;
  bool initStarted_ = false;
  bool initialized_ = false;
  bool interstitialReady_ = false;
  bool rewardedAvailable_ = false;
  bool bannerLoaded_ = false;
  bool bannerHidden_ = false;
  int bannerGeneration_ = 0;  // a destroyed banner's pending load is dropped
  bool fullScreenOpen_ = false;
};

}  // namespace engine
