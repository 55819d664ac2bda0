#include "backends/adsim/simulated_ad_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/number_text.h"

namespace engine {

namespace {

const AdError kNoFill{509, "no fill"};
const AdError kNotStarted{508, "the network has not started"};
const AdError kNothingToShow{520, "no ad ready to show"};
const AdError kShowFailed{1022, "the ad failed to show"};

AdInfo Info(AdUnit unit) {
  switch (unit) {
    case AdUnit::Banner:
      return {"banner", "demo", "demo_banner"};
    case AdUnit::Interstitial:
      return {"interstitial", "demo", "demo_interstitial"};
    case AdUnit::RewardedVideo:
      return {"rewarded_video", "demo", "demo_rewarded"};
  }
  return {};
}

const char* UnitName(AdUnit unit) {
  return unit == AdUnit::Banner         ? "banner"
         : unit == AdUnit::Interstitial ? "interstitial"
                                        : "rewarded";
}

std::string Choices(std::initializer_list<const char*> names) {
  std::string list;
  for (const char* n : names) list += (list.empty() ? "\"" : ", \"") + std::string(n) + "\"";
  return list;
}

// A value as an error message shows it. Option texts are checked for UTF-8 where they are
// read; this never throws on what slips past (bad bytes are shown as U+FFFD).
std::string Shown(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TextOf(const std::string& key, const nlohmann::json& value,
                   std::initializer_list<const char*> names) {
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    for (const char* n : names)
      if (text == n) return text;
  }
  throw std::invalid_argument("ad network \"" + key + "\": " + Shown(value) + " is not one of " +
                              Choices(names));
}

double SecondsOf(const std::string& key, const nlohmann::json& value) {
  if (!value.is_number())
    throw std::invalid_argument("ad network \"" + key + "\": " + Shown(value) +
                                " is not a number of seconds");
  const double v = value.get<double>();
  if (!std::isfinite(v) || v < 0 || v > 24 * 3600)
    throw std::invalid_argument("ad network \"" + key + "\": " + Shown(value) +
                                " is out of range [0, 86400]");
  return v;
}

}  // namespace

void ApplyAdNetworkSetting(AdNetworkScript& script, const std::string& key,
                           const nlohmann::json& value) {
  AdNetworkScript s = script;
  if (key == "init") {
    if (value.is_number()) {
      s.init = AdInitMode::After;
      s.initSeconds = SecondsOf(key, value);
    } else if (value.is_string() && value.get<std::string>() == "now") {
      s.init = AdInitMode::Now;
    } else if (value.is_string() && value.get<std::string>() == "never") {
      s.init = AdInitMode::Never;
    } else {
      throw std::invalid_argument("ad network \"init\": " + Shown(value) +
                                  " is not \"now\", \"never\" or a number of seconds");
    }
  } else if (key == "interstitial") {
    s.interstitialFill = TextOf(key, value, {"fill", "no_fill"}) == "fill";
  } else if (key == "interstitialShow") {
    const std::string v = TextOf(key, value, {"closes", "show_fails", "opens_then_fails"});
    s.interstitialShow = v == "closes"       ? InterstitialShowMode::Closes
                         : v == "show_fails" ? InterstitialShowMode::ShowFails
                                             : InterstitialShowMode::OpensThenFails;
  } else if (key == "rewarded") {
    s.rewardedFill = TextOf(key, value, {"fill", "no_fill"}) == "fill";
  } else if (key == "rewardedShow") {
    const std::string v = TextOf(
        key, value,
        {"watched", "closed_early", "late_reward", "show_fails", "opens_then_fails", "player"});
    s.rewardedShow = v == "watched"            ? RewardedShowMode::Watched
                     : v == "closed_early"     ? RewardedShowMode::ClosedEarly
                     : v == "late_reward"      ? RewardedShowMode::LateReward
                     : v == "show_fails"       ? RewardedShowMode::ShowFails
                     : v == "opens_then_fails" ? RewardedShowMode::OpensThenFails
                                               : RewardedShowMode::Player;
  } else if (key == "banner") {
    s.bannerFill = TextOf(key, value, {"fill", "no_fill"}) == "fill";
  } else if (key == "openSeconds") {
    s.openSeconds = SecondsOf(key, value);
  } else if (key == "loadSeconds") {
    s.loadSeconds = SecondsOf(key, value);
  } else if (key == "thread") {
    s.worker = TextOf(key, value, {"main", "worker"}) == "worker";
  } else {
    throw std::invalid_argument("unknown ad network key \"" + key + "\"");
  }
  script = s;
}

nlohmann::json AdNetworkOptionValue(const std::string& text) {
  double number = 0;
  if (engine::ParseDouble(text, number)) return number;
  return text;
}

// --- the stepped clock -----------------------------------------------------------------------

void SteppedAdClock::After(double seconds, std::function<void()> step) {
  if (!std::isfinite(seconds)) return;  // never
  pending_.push_back({now_ + std::max(0.0, seconds), seq_++, std::move(step)});
  if (onScheduled_) onScheduled_();
}

double SteppedAdClock::SecondsUntilDue() const {
  double due = std::numeric_limits<double>::infinity();
  for (const Entry& e : pending_) due = std::min(due, e.due - now_);
  return std::max(0.0, due);
}

void SteppedAdClock::Advance(double realDelta) {
  if (std::isfinite(realDelta) && realDelta > 0) now_ += realDelta;
  std::vector<Entry> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now_ + 1e-9) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  for (Entry& e : due) e.step();
}

// --- the network -----------------------------------------------------------------------------

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkClock& clock, AdNetworkScript script)
    : clock_(clock), script_(std::move(script)) {}

SimulatedAdNetwork::~SimulatedAdNetwork() { Shutdown(); }

void SimulatedAdNetwork::Shutdown() {
  {
    std::lock_guard lock(workMutex_);
    stop_ = true;
    work_.clear();
  }
  workReady_.notify_all();
  workIdle_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SimulatedAdNetwork::SetScript(const AdNetworkScript& script) {
  std::lock_guard lock(mutex_);
  script_ = script;
}

AdNetworkScript SimulatedAdNetwork::script() const {
  std::lock_guard lock(mutex_);
  return script_;
}

void SimulatedAdNetwork::SetObserver(std::function<void(const AdNetworkEvent&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

bool SimulatedAdNetwork::Initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}
int SimulatedAdNetwork::startCalls() const {
  std::lock_guard lock(mutex_);
  return starts_;
}
bool SimulatedAdNetwork::FullScreenOpen() const {
  std::lock_guard lock(mutex_);
  return open_.has_value();
}
bool SimulatedAdNetwork::BannerShown() const {
  std::lock_guard lock(mutex_);
  return bannerLoaded_ && !bannerHidden_;
}

void SimulatedAdNetwork::Later(double seconds, std::function<void()> step) {
  std::weak_ptr<int> alive = alive_;
  clock_.After(seconds, [alive, step = std::move(step)] {
    if (!alive.expired()) step();
  });
}

void SimulatedAdNetwork::Call(const char* name, const char* unit) {
  std::function<void(const AdNetworkEvent&)> observer;
  {
    std::lock_guard lock(mutex_);
    observer = observer_;
  }
  if (observer) observer({true, name, unit ? unit : ""});
}

void SimulatedAdNetwork::Report(const char* name, const char* unit, std::function<void()> deliver,
                                bool worker) {
  auto job = [this, name, unit, deliver = std::move(deliver)] {
    std::function<void(const AdNetworkEvent&)> observer;
    {
      std::lock_guard lock(mutex_);
      observer = observer_;
    }
    if (observer) observer({false, name, unit ? unit : ""});
    std::lock_guard deliverLock(deliverMutex_);
    deliver();
  };
  if (!worker) return job();
  bool fence = false;
  {
    std::lock_guard lock(workMutex_);
    if (stop_) return;
    work_.push_back(std::move(job));
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    fence = !fencePending_;
    fencePending_ = true;
  }
  workReady_.notify_one();
  // The reports run on the network's thread while this frame goes on; by the next frame of the
  // clock they have all been delivered, so they land one frame later than on the main thread,
  // never later, however the threads are scheduled.
  if (fence) Later(0, [this] { WaitForWorker(); });
}

void SimulatedAdNetwork::WaitForWorker() {
  std::unique_lock lock(workMutex_);
  fencePending_ = false;
  workIdle_.wait(lock, [this] { return stop_ || (work_.empty() && !working_); });
}

void SimulatedAdNetwork::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(workMutex_);
      workReady_.wait(lock, [this] { return stop_ || !work_.empty(); });
      if (stop_) return;
      job = std::move(work_.front());
      work_.pop_front();
      working_ = true;
    }
    job();
    {
      std::lock_guard lock(workMutex_);
      working_ = false;
    }
    workIdle_.notify_all();
  }
}

template <class L>
void SimulatedAdNetwork::RemoveFrom(std::vector<L*>& list, L* l) {
  auto it = std::find(list.rbegin(), list.rend(), l);
  if (it != list.rend()) list.erase(std::next(it).base());
}

std::vector<BannerAdListener*> SimulatedAdNetwork::Banners() {
  std::lock_guard lock(listenersMutex_);
  return bannerListeners_;
}
std::vector<InterstitialAdListener*> SimulatedAdNetwork::Interstitials() {
  std::lock_guard lock(listenersMutex_);
  return interstitialListeners_;
}
std::vector<RewardedAdListener*> SimulatedAdNetwork::Rewardeds() {
  std::lock_guard lock(listenersMutex_);
  return rewardedListeners_;
}
std::vector<AdMediation::ImpressionListener> SimulatedAdNetwork::Impressions() {
  std::lock_guard lock(listenersMutex_);
  return impressionListeners_;
}

void SimulatedAdNetwork::AddImpressionListener(ImpressionListener listener) {
  std::lock_guard lock(listenersMutex_);
  impressionListeners_.push_back(std::move(listener));
}
void SimulatedAdNetwork::AddInitializationListener(InitializationListener listener) {
  std::lock_guard lock(listenersMutex_);
  initListeners_.push_back(std::move(listener));
}
void SimulatedAdNetwork::AddBannerListener(BannerAdListener* l) {
  std::lock_guard lock(listenersMutex_);
  bannerListeners_.push_back(l);
}
void SimulatedAdNetwork::AddInterstitialListener(InterstitialAdListener* l) {
  std::lock_guard lock(listenersMutex_);
  interstitialListeners_.push_back(l);
}
void SimulatedAdNetwork::AddRewardedListener(RewardedAdListener* l) {
  std::lock_guard lock(listenersMutex_);
  rewardedListeners_.push_back(l);
}
// Removal waits for a report being delivered, so the listener gets nothing once this returns.
void SimulatedAdNetwork::RemoveBannerListener(BannerAdListener* l) {
  std::lock_guard deliverLock(deliverMutex_);
  std::lock_guard lock(listenersMutex_);
  RemoveFrom(bannerListeners_, l);
}
void SimulatedAdNetwork::RemoveInterstitialListener(InterstitialAdListener* l) {
  std::lock_guard deliverLock(deliverMutex_);
  std::lock_guard lock(listenersMutex_);
  RemoveFrom(interstitialListeners_, l);
}
void SimulatedAdNetwork::RemoveRewardedListener(RewardedAdListener* l) {
  std::lock_guard deliverLock(deliverMutex_);
  std::lock_guard lock(listenersMutex_);
  RemoveFrom(rewardedListeners_, l);
}

// --- start-up --------------------------------------------------------------------------------

void SimulatedAdNetwork::Init(const std::string&, const std::vector<AdUnit>&) {
  Call("init", nullptr);
  double delay = 0;
  {
    std::lock_guard lock(mutex_);
    ++starts_;
    if (initialized_ || initPending_ || script_.init == AdInitMode::Never) return;
    initPending_ = true;
    delay = script_.init == AdInitMode::After ? script_.initSeconds : 0;
  }
  Later(delay, [this] { CompleteInit(); });
}

void SimulatedAdNetwork::CompleteInit() {
  AdNetworkScript s;
  {
    std::lock_guard lock(mutex_);
    initPending_ = false;
    initialized_ = true;
    s = script_;
  }
  // Start-up is reported on the main thread, whatever the thread setting.
  std::vector<InitializationListener> listeners;
  {
    std::lock_guard lock(listenersMutex_);
    listeners = initListeners_;
  }
  Report(
      "init_complete", nullptr,
      [listeners] {
        for (const auto& l : listeners) l();
      },
      false);
  ScheduleRewarded(s);
}

// --- rewarded --------------------------------------------------------------------------------

void SimulatedAdNetwork::ScheduleRewarded(const AdNetworkScript& s) {
  {
    std::lock_guard lock(mutex_);
    if (!s.rewardedFill || rewardedAvailable_ || rewardedPending_) return;
    rewardedPending_ = true;
  }
  Later(s.loadSeconds, [this] {
    bool worker;
    {
      std::lock_guard lock(mutex_);
      rewardedPending_ = false;
      if (rewardedAvailable_ || !script_.rewardedFill) return;
      rewardedAvailable_ = true;
      worker = script_.worker;
    }
    Report(
        "available", "rewarded",
        [this] {
          for (auto* l : Rewardeds()) l->OnRewardedAvailable(Info(AdUnit::RewardedVideo));
        },
        worker);
  });
}

bool SimulatedAdNetwork::IsRewardedVideoAvailable() const {
  std::lock_guard lock(mutex_);
  return rewardedAvailable_;
}

void SimulatedAdNetwork::ShowRewardedVideo() {
  Call("show", "rewarded");
  AdNetworkScript s;
  bool available;
  {
    std::lock_guard lock(mutex_);
    s = script_;
    available = rewardedAvailable_ && !open_;
    if (available) rewardedAvailable_ = false;
  }
  const AdInfo info = Info(AdUnit::RewardedVideo);
  if (!available || s.rewardedShow == RewardedShowMode::ShowFails) {
    const AdError error = available ? kShowFailed : kNothingToShow;
    Later(0, [this, s, error, info] {
      Report(
          "show_failed", "rewarded",
          [this, error, info] {
            for (auto* l : Rewardeds()) l->OnRewardedShowFailed(error, info);
          },
          s.worker);
      ScheduleRewarded(script());
    });
    return;
  }
  Later(0, [this, s] {
    Report(
        "unavailable", "rewarded",
        [this] {
          for (auto* l : Rewardeds()) l->OnRewardedUnavailable();
        },
        s.worker);
    OpenFullScreen(AdUnit::RewardedVideo, s);
  });
}

// --- interstitial ----------------------------------------------------------------------------

void SimulatedAdNetwork::LoadInterstitial() {
  Call("load", "interstitial");
  AdNetworkScript s = script();
  Later(s.loadSeconds, [this, s] {
    bool ready;
    bool started;
    {
      std::lock_guard lock(mutex_);
      started = initialized_;
      ready = started && s.interstitialFill;
      if (ready) interstitialReady_ = true;
    }
    if (ready) {
      Report(
          "ready", "interstitial",
          [this] {
            for (auto* l : Interstitials()) l->OnInterstitialReady(Info(AdUnit::Interstitial));
          },
          s.worker);
    } else {
      const AdError error = started ? kNoFill : kNotStarted;
      Report(
          "load_failed", "interstitial",
          [this, error] {
            for (auto* l : Interstitials()) l->OnInterstitialLoadFailed(error);
          },
          s.worker);
    }
  });
}

bool SimulatedAdNetwork::IsInterstitialReady() const {
  std::lock_guard lock(mutex_);
  return interstitialReady_;
}

void SimulatedAdNetwork::ShowInterstitial() {
  Call("show", "interstitial");
  AdNetworkScript s;
  bool ready;
  {
    std::lock_guard lock(mutex_);
    s = script_;
    ready = interstitialReady_ && !open_;
    interstitialReady_ = false;
  }
  const AdInfo info = Info(AdUnit::Interstitial);
  if (!ready || s.interstitialShow == InterstitialShowMode::ShowFails) {
    const AdError error = ready ? kShowFailed : kNothingToShow;
    Report(
        "show_failed", "interstitial",
        [this, error, info] {
          for (auto* l : Interstitials()) l->OnInterstitialShowFailed(error, info);
        },
        s.worker);
    return;
  }
  Later(0, [this, s] { OpenFullScreen(AdUnit::Interstitial, s); });
}

// --- full-screen ads -------------------------------------------------------------------------

void SimulatedAdNetwork::OpenFullScreen(AdUnit unit, AdNetworkScript s) {
  const bool rewarded = unit == AdUnit::RewardedVideo;
  FullScreenAd ad;
  ad.unit = unit;
  ad.title = rewarded ? "Demo rewarded ad" : "Demo interstitial";
  ad.countdownSeconds = rewarded ? s.openSeconds : 0;
  ad.closeAfterSeconds = rewarded ? 0 : s.interstitialCloseAfter;
  const AdInfo info = Info(unit);
  std::weak_ptr<int> alive = alive_;
  const bool shown = presenter_ == nullptr || presenter_->ShowFullScreen(ad, [this, alive] {
    if (!alive.expired()) PlayerClosed();
  });
  if (!shown) {
    const AdError error = kShowFailed;
    if (rewarded) {
      Report(
          "show_failed", "rewarded",
          [this, error, info] {
            for (auto* l : Rewardeds()) l->OnRewardedShowFailed(error, info);
          },
          s.worker);
      ScheduleRewarded(script());
    } else {
      Report(
          "show_failed", "interstitial",
          [this, error, info] {
            for (auto* l : Interstitials()) l->OnInterstitialShowFailed(error, info);
          },
          s.worker);
    }
    return;
  }
  int generation;
  {
    std::lock_guard lock(mutex_);
    open_ = Open{unit, clock_.Now(), s};
    generation = ++openGeneration_;
  }
  Report(
      "opened", UnitName(unit),
      [this, rewarded, info] {
        if (rewarded) {
          for (auto* l : Rewardeds()) l->OnRewardedOpened(info);
        } else {
          for (auto* l : Interstitials()) l->OnInterstitialOpened(info);
          for (auto* l : Interstitials()) l->OnInterstitialShowSucceeded(info);
        }
      },
      s.worker);
  ImpressionData impression{info.adNetwork, info.adUnit, info.instanceName, 0.001, std::nullopt};
  Report(
      "impression", UnitName(unit),
      [this, impression] {
        for (const auto& l : Impressions()) l(impression);
      },
      s.worker);

  // How it ends by itself, unless the player closes it first.
  auto current = [this, generation] {
    std::lock_guard lock(mutex_);
    return open_.has_value() && openGeneration_ == generation;
  };
  bool fails = false, closes = false, reward = false, late = false;
  if (rewarded) {
    switch (s.rewardedShow) {
      case RewardedShowMode::Watched:
        closes = reward = true;
        break;
      case RewardedShowMode::ClosedEarly:
        closes = true;
        break;
      case RewardedShowMode::LateReward:
        closes = late = true;
        break;
      case RewardedShowMode::OpensThenFails:
        fails = true;
        break;
      default:
        break;  // the player closes it
    }
  } else {
    fails = s.interstitialShow == InterstitialShowMode::OpensThenFails;
    closes = !fails && !s.interstitialWaitsForPlayer;
  }
  if (!fails && !closes) return;
  Later(s.openSeconds, [this, current, fails, reward, late] {
    if (!current()) return;
    if (presenter_) presenter_->HideFullScreen();
    if (fails)
      FailOpenFullScreen();
    else
      CloseFullScreen(reward, late);
  });
}

void SimulatedAdNetwork::PlayerClosed() {
  bool reward = false;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    const Open& o = *open_;
    const bool watchable = o.script.rewardedShow == RewardedShowMode::Watched ||
                           o.script.rewardedShow == RewardedShowMode::Player;
    reward = o.unit == AdUnit::RewardedVideo && watchable &&
             clock_.Now() - o.openedAt + 1e-9 >= o.script.openSeconds;
  }
  if (presenter_) presenter_->HideFullScreen();
  CloseFullScreen(reward, false);
}

void SimulatedAdNetwork::CloseFullScreen(bool reward, bool lateReward) {
  Open o;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    o = *open_;
    open_.reset();
    ++openGeneration_;
  }
  const AdInfo info = Info(o.unit);
  const bool worker = o.script.worker;
  const AdReward earned{"DefaultRewardedVideo", "Hint", 1};
  if (o.unit == AdUnit::RewardedVideo) {
    if (reward)
      Report(
          "rewarded", "rewarded",
          [this, earned, info] {
            for (auto* l : Rewardeds()) l->OnRewardedEarned(earned, info);
          },
          worker);
    Report(
        "closed", "rewarded",
        [this, info] {
          for (auto* l : Rewardeds()) l->OnRewardedClosed(info);
        },
        worker);
    if (lateReward)
      Later(AdNetworkScript::kLateRewardSeconds, [this, earned, info, worker] {
        Report(
            "rewarded", "rewarded",
            [this, earned, info] {
              for (auto* l : Rewardeds()) l->OnRewardedEarned(earned, info);
            },
            worker);
      });
    ScheduleRewarded(script());
  } else {
    Report(
        "closed", "interstitial",
        [this, info] {
          for (auto* l : Interstitials()) l->OnInterstitialClosed(info);
        },
        worker);
  }
}

void SimulatedAdNetwork::FailOpenFullScreen() {
  Open o;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    o = *open_;
    open_.reset();
    ++openGeneration_;
  }
  const AdInfo info = Info(o.unit);
  const AdError error = kShowFailed;
  if (o.unit == AdUnit::RewardedVideo) {
    Report(
        "show_failed", "rewarded",
        [this, error, info] {
          for (auto* l : Rewardeds()) l->OnRewardedShowFailed(error, info);
        },
        o.script.worker);
    ScheduleRewarded(script());
  } else {
    Report(
        "show_failed", "interstitial",
        [this, error, info] {
          for (auto* l : Interstitials()) l->OnInterstitialShowFailed(error, info);
        },
        o.script.worker);
  }
}

// --- banner ----------------------------------------------------------------------------------

void SimulatedAdNetwork::LoadBanner(BannerSize, BannerPosition, const std::string&) {
  Call("load_banner", "banner");
  AdNetworkScript s;
  int generation;
  {
    std::lock_guard lock(mutex_);
    s = script_;
    generation = bannerGeneration_;
  }
  Later(s.loadSeconds, [this, s, generation] {
    bool loaded, started;
    {
      std::lock_guard lock(mutex_);
      if (generation != bannerGeneration_) return;  // destroyed meanwhile
      started = initialized_;
      loaded = started && s.bannerFill;
      if (loaded) {
        bannerLoaded_ = true;
        bannerHidden_ = false;
      }
    }
    if (loaded) {
      if (presenter_) presenter_->SetBannerShown(true);
      Report(
          "ready", "banner",
          [this] {
            for (auto* l : Banners()) l->OnBannerLoaded(Info(AdUnit::Banner));
          },
          s.worker);
    } else {
      const AdError error = started ? kNoFill : kNotStarted;
      Report(
          "load_failed", "banner",
          [this, error] {
            for (auto* l : Banners()) l->OnBannerLoadFailed(error);
          },
          s.worker);
    }
  });
}

void SimulatedAdNetwork::DestroyBanner() {
  Call("destroy_banner", "banner");
  {
    std::lock_guard lock(mutex_);
    ++bannerGeneration_;
    bannerLoaded_ = false;
  }
  if (presenter_) presenter_->SetBannerShown(false);
}

void SimulatedAdNetwork::HideBanner() {
  Call("hide_banner", "banner");
  {
    std::lock_guard lock(mutex_);
    bannerHidden_ = true;
  }
  if (presenter_) presenter_->SetBannerShown(false);
}

}  // namespace engine
