// The ad-mediation service of a desktop without an ad network: it starts (its initialisation
// listeners are told at once), but no ad ever fills: every banner and interstitial load
// fails with kNoFill, no rewarded video becomes available, and a show fails. It says once
// that there is no ad network. Reports go to the listeners on the calling thread.
#pragma once

#include <mutex>
#include <vector>

#include "backends/desktop/unavailable.h"
#include "engine/services/ad_mediation_service.h"

namespace engine {

class DesktopAdMediation : public AdMediation {
 public:
  static constexpr int kNoFill = 1;  // AdError::code of every load and show

  void AddImpressionListener(ImpressionListener listener) override;
  void AddInitializationListener(InitializationListener listener) override;
  void Init(const std::string& appKey, const std::vector<AdUnit>& units) override;
  void ValidateIntegration() override;
  void SetPauseGameOnFullScreenAds(bool) override {}
  void SetTrackNetworkState(bool) override {}
  void SetApplicationPaused(bool) override {}
  void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement) override;
  void DestroyBanner() override {}
  void HideBanner() override {}
  void SetSmartBannerAdaptive(bool) override {}
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override { return false; }
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() const override { return false; }
  void ShowRewardedVideo() override;
  void AddBannerListener(BannerAdListener* listener) override;
  void RemoveBannerListener(BannerAdListener* listener) override;
  void AddInterstitialListener(InterstitialAdListener* listener) override;
  void RemoveInterstitialListener(InterstitialAdListener* listener) override;
  void AddRewardedListener(RewardedAdListener* listener) override;
  void RemoveRewardedListener(RewardedAdListener* listener) override;

  bool initialized() const;

 private:
  template <class L>
  std::vector<L*> Snapshot(const std::vector<L*>& list) const {
    std::lock_guard lock(mutex_);
    return list;
  }

  UnavailableNotice notice_{"an ad network"};
  mutable std::mutex mutex_;
  std::vector<InitializationListener> initListeners_;
  std::vector<BannerAdListener*> banner_;
  std::vector<InterstitialAdListener*> interstitial_;
  std::vector<RewardedAdListener*> rewarded_;
  bool initialized_ = false;
};

}  // namespace engine
