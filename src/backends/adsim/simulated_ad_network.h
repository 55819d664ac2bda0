// The simulated ad network: an ad-mediation service that serves placeholder ads, for the hosts
// that have no real ad network (the desktop game, the bot driver, tests). One implementation for
// every host: the headless and the desktop service sets each own one; what differs is its clock,
// its script and the presenter that shows its ads. Reports no script gives are raised with Raise
// (tests).
//
// Deterministic: every delay is on an injected clock (the host's real time) and nothing is
// random. Start-up completes `init` after the first start call; interstitials load when asked,
// `loadSeconds` later; a rewarded video becomes available `loadSeconds` after start-up and after
// each close or failure (with fill); a banner loads `loadSeconds` after it is asked for. An
// opened full-screen ad reports one impression and is shown through the presenter (a placeholder
// with a close button); it closes by itself after `openSeconds` unless the mode waits for the
// player. Reports that answer a show come in the frame after the show call, except an
// interstitial's scripted show failure, which comes within the call.
//
// The script may change at any time; each load, show and start call works with the script as
// it stands when it is made.
//
// Threads: calls come on the main thread; the clock runs its steps there. With `worker` set,
// every unit and impression report is delivered on the network's own thread instead, as real
// networks do, while the main thread goes on with its frame; the network's next clock step
// (the next frame) waits until they are all delivered, so a report lands exactly one frame
// later than on the main thread. Start-up is still reported on the main thread (the service's
// contract). Removing a listener waits for a report being delivered, so a removed listener
// gets nothing afterwards.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/lifetime.h"
#include "engine/services/ad_mediation_service.h"

namespace backends::adsim {

// The host's real clock, as the network keeps its delays on it.
class AdNetworkClock {
 public:
  virtual ~AdNetworkClock() = default;
  virtual double Now() const = 0;
  // Main thread: runs `step` on the main thread once `seconds` have passed, never within this
  // call and never in the frame that asked (a delay of 0 runs in the next frame).
  virtual void After(double seconds, std::function<void()> step) = 0;
};

// A clock of its own, for a host whose service set has none the network can use: whoever
// owns it calls Advance once per frame with the frame's real delta (main thread), and sleeps
// no longer than SecondsUntilDue between frames. Steps run in order of due time, then of
// asking; a step asked for during an Advance waits for the next.
class SteppedAdClock : public AdNetworkClock {
 public:
  double Now() const override { return now_; }
  void After(double seconds, std::function<void()> step) override;
  void Advance(double realDelta);
  // Seconds until the earliest waiting step is due (infinity: none waits).
  double SecondsUntilDue() const;

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    std::function<void()> step;
  };
  double now_ = 0;
  std::uint64_t seq_ = 0;
  std::vector<Entry> pending_;
};

enum class AdInitMode { Now, Never, After };
enum class InterstitialShowMode { Closes, ShowFails, OpensThenFails };
enum class RewardedShowMode { Watched, ClosedEarly, LateReward, ShowFails, OpensThenFails, Player };

struct AdNetworkScript {
  AdInitMode init = AdInitMode::Now;
  double initSeconds = 0;  // AdInitMode::After
  bool interstitialFill = true;
  InterstitialShowMode interstitialShow = InterstitialShowMode::Closes;
  bool rewardedFill = true;
  RewardedShowMode rewardedShow = RewardedShowMode::Watched;
  bool bannerFill = true;
  double openSeconds = 3;
  double loadSeconds = 0.5;
  bool worker = false;
  // The desktop's placeholders, not scripted by the bot: an interstitial waits for the player,
  // whose close button works after this many seconds.
  bool interstitialWaitsForPlayer = false;
  double interstitialCloseAfter = 0;
  // Not scripted by the bot either: false reports impressions without their data, as a
  // network may.
  bool impressionData = true;
  static constexpr double kLateRewardSeconds = 0.2;
};

// Applies one setting named as the bot protocol names it ("init", "rewardedShow", ...). An
// unknown key or value throws std::invalid_argument naming it, and changes nothing.
void ApplyAdNetworkSetting(AdNetworkScript& script, const std::string& key,
                           const nlohmann::json& value);
// The value of a --ad-network KEY=VALUE option: a number when the text is one, else the text.
nlohmann::json AdNetworkOptionValue(const std::string& text);

// What the network was asked (call) or what it reported (report), for tools that watch it.
struct AdNetworkEvent {
  bool call = true;
  std::string name;  // "init", "load", "show", ... or "ready", "opened", ...
  std::string unit;  // "banner", "interstitial", "rewarded"; empty for start-up
};

struct FullScreenAd {
  engine::AdUnit unit = engine::AdUnit::Interstitial;
  std::string title;
  double countdownSeconds = 0;   // rewarded: the seconds until the reward is earned
  double closeAfterSeconds = 0;  // the close button works from then on
};

// Shows the network's ads: the placeholder for full-screen ads and the banner strip. Main thread.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  // Shows `ad`; `closed` runs when the player closes it. False: it cannot be shown (the ad then
  // fails to show).
  virtual bool ShowFullScreen(const FullScreenAd& ad, std::function<void()> closed) = 0;
  virtual void HideFullScreen() = 0;
  virtual void SetBannerShown(bool shown) = 0;
};

// The reports the network raises, as the bot protocol names them (AdReportName).
enum class AdReport {
  InitComplete,
  Ready,
  LoadFailed,
  Available,
  Unavailable,
  Opened,
  Closed,
  Rewarded,
  ShowFailed,
  Impression
};
const char* AdReportName(AdReport report);

class SimulatedAdNetwork : public engine::AdMediation {
 public:
  explicit SimulatedAdNetwork(AdNetworkClock& clock, AdNetworkScript script = {});
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  void SetScript(const AdNetworkScript& script);
  AdNetworkScript script() const;
  void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }
  // Called for every call and report, on the thread where it happens. Main thread; waits for a
  // report being delivered on the network's thread, so the old observer hears nothing more.
  void SetObserver(std::function<void(const AdNetworkEvent&)> observer);
  // Stops the network's thread; reports queued for it are dropped. The destructor runs it.
  void Shutdown();

  // The player closed the open full-screen ad (the presenter's close button).
  void PlayerClosed();
  // Main thread: a report outside the script, as a real network may send one (a second reward,
  // a reward long after the close, a stray load failure). It reaches the observer and the
  // listeners as a scripted one does, on the script's thread, and changes no state.
  void Raise(AdReport report, engine::AdUnit unit);

  bool Initialized() const;
  int startCalls() const;
  bool FullScreenOpen() const;
  bool BannerShown() const;

  void AddImpressionListener(ImpressionListener listener) override;
  void AddInitializationListener(InitializationListener listener) override;
  void Init(const std::string& appKey, const std::vector<engine::AdUnit>& units) override;
  void ValidateIntegration() override {}
  void SetPauseGameOnFullScreenAds(bool) override {}
  void SetTrackNetworkState(bool) override {}
  void SetApplicationPaused(bool) override {}
  void LoadBanner(engine::BannerSize size, engine::BannerPosition position,
                  const std::string& placement) override;
  void DestroyBanner() override;
  void HideBanner() override;
  void SetSmartBannerAdaptive(bool) override {}
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() const override;
  void ShowRewardedVideo() override;
  void AddBannerListener(engine::BannerAdListener* listener) override;
  void RemoveBannerListener(engine::BannerAdListener* listener) override;
  void AddInterstitialListener(engine::InterstitialAdListener* listener) override;
  void RemoveInterstitialListener(engine::InterstitialAdListener* listener) override;
  void AddRewardedListener(engine::RewardedAdListener* listener) override;
  void RemoveRewardedListener(engine::RewardedAdListener* listener) override;

 private:
  struct Open {
    engine::AdUnit unit;
    double openedAt;
    AdNetworkScript script;
  };
  struct Listeners {
    std::vector<ImpressionListener> impression;
    std::vector<InitializationListener> init;
    std::vector<engine::BannerAdListener*> banner;
    std::vector<engine::InterstitialAdListener*> interstitial;
    std::vector<engine::RewardedAdListener*> rewarded;
  };
  // How an opened ad ends by itself, unless the player closes it first.
  enum class Ending { Player, Closes, ClosesRewarded, ClosesThenRewarded, Fails };

  void Later(double seconds, std::function<void()> step);  // on the clock, while alive
  void Call(const char* name, const char* unit);
  // The one way a report goes out: the observer hears it, then the listeners of its unit, now
  // on this thread or on the network's thread.
  void Report(AdReport report, engine::AdUnit unit, bool worker, const engine::AdError& error = {});
  void Deliver(AdReport report, engine::AdUnit unit, const engine::AdError& error);
  void Work();
  void WaitForWorker();  // main thread: until every queued report is delivered
  void CompleteInit();
  void ScheduleRewarded(const AdNetworkScript& script);
  void OpenFullScreen(engine::AdUnit unit, const AdNetworkScript& script);
  void FailShow(engine::AdUnit unit, const engine::AdError& error, bool worker);
  void EndFullScreen(Ending ending);
  static Ending EndingOf(engine::AdUnit unit, const AdNetworkScript& script);

  AdNetworkClock& clock_;
  AdPresenter* presenter_ = nullptr;
  engine::Lifetime life_;  // steps on the clock and the presenter's close check it

  // The state below, the listeners and the worker's queue. No report is delivered under it.
  mutable std::mutex mutex_;
  AdNetworkScript script_;
  std::function<void(const AdNetworkEvent&)> observer_;
  int starts_ = 0;
  bool initPending_ = false;
  bool initialized_ = false;
  bool interstitialReady_ = false;
  bool rewardedAvailable_ = false;
  bool rewardedPending_ = false;
  bool bannerLoaded_ = false;
  bool bannerHidden_ = false;
  int bannerGeneration_ = 0;
  std::optional<Open> open_;
  int openGeneration_ = 0;
  Listeners listeners_;

  // Held while the network's thread delivers a report, and by a removal, so a removed listener
  // hears nothing once the removal returns. (Reports on the main thread need no such lock.)
  std::mutex delivering_;
  std::condition_variable workReady_;
  std::condition_variable workIdle_;
  std::deque<std::function<void()>> work_;
  bool working_ = false;
  bool fencePending_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace backends::adsim
