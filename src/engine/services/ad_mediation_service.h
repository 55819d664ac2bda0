// The ad-mediation service: starts once with an application key, then loads and shows
// banner, interstitial and rewarded-video ads and reports on them by itself.
//
// Threads: the service may call unit listeners and impression listeners on any thread, so
// listeners post their work to the main-thread dispatcher. Initialisation listeners are
// called on the main thread. Listener lists are safe to change from any thread; a listener
// removed while a report is being delivered may still receive that one report.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AdUnit { RewardedVideo, Interstitial, Banner };
enum class BannerSize { Standard, Smart };
enum class BannerPosition { Top, Bottom };

struct AdInfo {
  std::string adUnit;
  std::string adNetwork;
  std::string instanceName;
};

struct AdError {
  int code = 0;
  std::string description;
};

struct AdReward {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
};

// One ad impression, as the service reports it; revenues are absent when it has none.
struct ImpressionData {
  std::string adNetwork;
  std::string adUnit;
  std::string instanceName;
  std::optional<double> revenue;
  std::optional<double> lifetimeRevenue;
};

class BannerAdListener {
 public:
  virtual ~BannerAdListener() = default;
  virtual void OnBannerLoaded(const AdInfo&) {}
  virtual void OnBannerLoadFailed(const AdError&) {}
  virtual void OnBannerClicked(const AdInfo&) {}
  virtual void OnBannerScreenPresented(const AdInfo&) {}  // a full screen opened from it
  virtual void OnBannerScreenDismissed(const AdInfo&) {}
  virtual void OnBannerLeftApplication(const AdInfo&) {}
};

class InterstitialAdListener {
 public:
  virtual ~InterstitialAdListener() = default;
  virtual void OnInterstitialReady(const AdInfo&) {}
  virtual void OnInterstitialLoadFailed(const AdError&) {}
  virtual void OnInterstitialOpened(const AdInfo&) {}
  virtual void OnInterstitialClicked(const AdInfo&) {}
  virtual void OnInterstitialShowSucceeded(const AdInfo&) {}
  virtual void OnInterstitialShowFailed(const AdError&, const AdInfo&) {}
  virtual void OnInterstitialClosed(const AdInfo&) {}
};

class RewardedAdListener {
 public:
  virtual ~RewardedAdListener() = default;
  virtual void OnRewardedOpened(const AdInfo&) {}
  virtual void OnRewardedClosed(const AdInfo&) {}
  virtual void OnRewardedAvailable(const AdInfo&) {}
  virtual void OnRewardedUnavailable() {}
  virtual void OnRewardedShowFailed(const AdError&, const AdInfo&) {}
  virtual void OnRewardedEarned(const AdReward&, const AdInfo&) {}  // may come while open
  virtual void OnRewardedClicked(const AdReward&, const AdInfo&) {}
};

class AdMediation {
 public:
  using ImpressionListener = std::function<void(const std::optional<ImpressionData>&)>;
  using InitializationListener = std::function<void()>;
  virtual ~AdMediation() = default;

  // Start-up. Listeners added twice are called twice; nothing removes them.
  virtual void AddImpressionListener(ImpressionListener listener) = 0;
  virtual void AddInitializationListener(InitializationListener listener) = 0;
  virtual void Init(const std::string& appKey, const std::vector<AdUnit>& units) = 0;
  virtual void ValidateIntegration() = 0;                 // writes the service's own checks
  virtual void SetPauseGameOnFullScreenAds(bool on) = 0;  // pause the app while an ad covers it
  virtual void SetTrackNetworkState(bool on) = 0;
  virtual void SetApplicationPaused(bool paused) = 0;  // the app went to or left the background

  // Banner: shown by the service once loaded.
  virtual void LoadBanner(BannerSize size, BannerPosition position,
                          const std::string& placement) = 0;
  virtual void DestroyBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void SetSmartBannerAdaptive(bool adaptive) = 0;  // applies from the next load

  // Interstitial: loaded on demand.
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial() = 0;

  // Rewarded video: loaded by the service itself; availability is reported to listeners.
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo() = 0;

  // Unit listeners; removing drops the most recently added equal entry.
  virtual void AddBannerListener(BannerAdListener* listener) = 0;
  virtual void RemoveBannerListener(BannerAdListener* listener) = 0;
  virtual void AddInterstitialListener(InterstitialAdListener* listener) = 0;
  virtual void RemoveInterstitialListener(InterstitialAdListener* listener) = 0;
  virtual void AddRewardedListener(RewardedAdListener* listener) = 0;
  virtual void RemoveRewardedListener(RewardedAdListener* listener) = 0;
};

}  // namespace engine
