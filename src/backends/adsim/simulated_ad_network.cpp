/*
 * Plays an ad network from a script, with no real ads behind it. A request is told to the observer
 * through Call, changes state under mutex_ and, as a rule, puts its outcome on the clock through
 * Later; the step that runs then updates the state and calls Report. Report delivers on the
 * calling thread or queues the work for one worker thread, which a later clock step waits for. A
 * full-screen ad runs from OpenFullScreen to EndFullScreen, ended by a timed step or by the
 * player, and each rewarded ad that ends leads to the next load. mutex_ is released before
 * listeners, observer or presenter are called; where delivering_ is needed too, it is taken first.
 */
#include "backends/adsim/simulated_ad_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/number_text.h"
#include "engine/worker.h"

namespace backends::adsim {

namespace {

const engine::AdError kNoFill{509, "no fill"};
const engine::AdError kNotStarted{508, "the network has not started"};
const engine::AdError kNothingToShow{520, "no ad ready to show"};
const engine::AdError kShowFailed{1022, "the ad failed to show"};

engine::AdInfo Info(engine::AdUnit unit) {
  switch (unit) {
    case engine::AdUnit::Banner:
      return {"banner", "demo", "demo_banner"};
    case engine::AdUnit::Interstitial:
      return {"interstitial", "demo", "demo_interstitial"};
    case engine::AdUnit::RewardedVideo:
      return {"rewarded_video", "demo", "demo_rewarded"};
  }
  return {};
}

const char* UnitName(engine::AdUnit unit) {
  return unit == engine::AdUnit::Banner         ? "banner"
         : unit == engine::AdUnit::Interstitial ? "interstitial"
                                                : "rewarded";
}

// The separator brings the opening quote of the next name with it, so {"main", "worker"} gives
// "main", "worker" with each name in quotes.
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

// Returns only a text that equals one of `names` exactly, case included; other texts and other
// JSON kinds throw. Callers rely on this when the last branch of their choice stands for the one
// name not yet compared.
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
  // The finite check is needed besides the bounds, because NaN compares false with both and would
  // pass. Both ends are allowed: 0 and 86400 are accepted.
  if (!std::isfinite(v) || v < 0 || v > 24 * 3600)
    throw std::invalid_argument("ad network \"" + key + "\": " + Shown(value) +
                                " is out of range [0, 86400]");
  return v;
}

}  // namespace

void ApplyAdNetworkSetting(AdNetworkScript& script, const std::string& key,
                           const nlohmann::json& value) {
  // The change is made on a copy that replaces `script` only at the end, so a bad key or value
  // throws and leaves the caller's script as it was.
  AdNetworkScript s = script;
  if (key == "init") {
    // A number selects After, and 0 then acts like "now", since Init waits zero seconds in both
    // cases. "now" and "never" leave initSeconds alone, and Init reads it only for After.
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

// Gives an option typed as text the JSON kind that ApplyAdNetworkSetting tests for: "2.5" becomes
// the number 2.5, while "no_fill" stays a string.
nlohmann::json AdNetworkOptionValue(const std::string& text) {
  double number = 0;
  if (engine::ParseDouble(text, number)) return number;
  return text;
}

// --- the stepped clock -----------------------------------------------------------------------

void SteppedAdClock::After(double seconds, std::function<void()> step) {
  if (!std::isfinite(seconds)) return;  // never
  // A negative wait counts as zero: at time 10, After(-1) is due at 10. The sequence number
  // records the order of the calls, for steps due at the same moment.
  pending_.push_back({now_ + std::max(0.0, seconds), seq_++, std::move(step)});
}

// Infinity means that nothing is pending; a step already overdue gives 0, not a negative wait.
double SteppedAdClock::SecondsUntilDue() const {
  double due = std::numeric_limits<double>::infinity();
  for (const Entry& e : pending_) due = std::min(due, e.due - now_);
  return std::max(0.0, due);
}

void SteppedAdClock::Advance(double realDelta) {
  // A zero, negative or non-finite delta leaves the time as it is, but steps already due still run
  // below.
  if (std::isfinite(realDelta) && realDelta > 0) now_ += realDelta;
  // Due steps are moved out before the first one runs, because a step may call After and so change
  // pending_. A step added meanwhile, even with no wait, runs at the next Advance at the earliest;
  // the wait for the worker relies on this to fall one frame later.
  std::vector<Entry> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // The small tolerance absorbs rounding in the summed time: ten deltas of 0.1 add up to
    // 0.9999999999999999, and a step due at 1.0 must still run then.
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

const char* AdReportName(AdReport report) {
  switch (report) {
    case AdReport::InitComplete:
      return "init_complete";
    case AdReport::Ready:
      return "ready";
    case AdReport::LoadFailed:
      return "load_failed";
    case AdReport::Available:
      return "available";
    case AdReport::Unavailable:
      return "unavailable";
    case AdReport::Opened:
      return "opened";
    case AdReport::Closed:
      return "closed";
    case AdReport::Rewarded:
      return "rewarded";
    case AdReport::ShowFailed:
      return "show_failed";
    case AdReport::Impression:
      return "impression";
  }
  return "?";
}

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkClock& clock, AdNetworkScript script)
    : clock_(clock), script_(std::move(script)) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  life_.End();  // a step still on the clock does nothing
  Shutdown();
}

// Reports still queued are dropped, while one being delivered is finished before join returns. The
// lock is released before the join because the worker needs mutex_ to finish its job. Both
// conditions are notified so that neither the worker nor WaitForWorker sleeps on. A second call
// finds nothing to join. It must not be called on the worker itself, which cannot join itself.
void SimulatedAdNetwork::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    work_.clear();
  }
  workReady_.notify_all();
  workIdle_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// Interstitial and banner loads under way and an ad already open keep the copy they began with. A
// rewarded load reads the fill and thread settings again when it finishes.
void SimulatedAdNetwork::SetScript(const AdNetworkScript& script) {
  std::lock_guard lock(mutex_);
  script_ = script;
}

AdNetworkScript SimulatedAdNetwork::script() const {
  std::lock_guard lock(mutex_);
  return script_;
}

void SimulatedAdNetwork::SetObserver(std::function<void(const AdNetworkEvent&)> observer) {
  // Taking delivering_ first waits for a report in progress on the worker, so the old observer is
  // not called from there once this returns.
  std::lock_guard delivering(delivering_);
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
  // The steps capture a plain `this`, and the clock can outlive the network. The guard is tested
  // when the step runs, not when it is scheduled.
  clock_.After(seconds, [guard = life_.Guard(), step = std::move(step)] {
    if (guard) step();
  });
}

void SimulatedAdNetwork::Call(const char* name, const char* unit) {
  std::function<void(const AdNetworkEvent&)> observer;
  {
    // The observer is copied under the lock and called without it, so it may call methods of the
    // network that take mutex_ themselves.
    std::lock_guard lock(mutex_);
    observer = observer_;
  }
  if (observer) observer({true, name, unit ? unit : ""});
}

// --- reports ---------------------------------------------------------------------------------

void SimulatedAdNetwork::Raise(AdReport report, engine::AdUnit unit) {
  // Start-up stays on the calling thread whatever the script says. The error matters only for
  // LoadFailed and ShowFailed; Deliver ignores it for the other reports.
  Report(report, unit, report != AdReport::InitComplete && script().worker,
         report == AdReport::LoadFailed ? kNoFill : kShowFailed);
}

void SimulatedAdNetwork::Report(AdReport report, engine::AdUnit unit, bool worker,
                                const engine::AdError& error) {
  // The job owns a copy of the error, since the caller's reference may be gone by the time the
  // worker runs it.
  auto job = [this, report, unit, error] {
    std::function<void(const AdNetworkEvent&)> observer;
    {
      std::lock_guard lock(mutex_);
      observer = observer_;
    }
    if (observer)
      observer(
          {false, AdReportName(report), report == AdReport::InitComplete ? "" : UnitName(unit)});
    Deliver(report, unit, error);
  };
  // Where no thread can be had (the browser build) the network reports on the main thread.
  if (!worker || !engine::Worker::ThreadsAvailable()) return job();
  // One waiting step serves all the reports queued before it runs. When an ad opens, Opened sets
  // fencePending_ and schedules the wait; Impression, right behind it, finds the flag set and is
  // only queued.
  bool fence = false;
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    work_.push_back([this, job = std::move(job)] {
      std::lock_guard delivering(delivering_);
      job();
    });
    // The thread is created with the first report that needs it. Doing so under mutex_ keeps two
    // callers from both starting one.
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

void SimulatedAdNetwork::Deliver(AdReport report, engine::AdUnit unit,
                                 const engine::AdError& error) {
  Listeners l;
  bool impressionData;
  {
    std::lock_guard lock(mutex_);
    // The loops below run over a copy, so a listener may add or remove listeners during its
    // callback without upsetting them, and mutex_ is free meanwhile.
    l = listeners_;
    impressionData = script_.impressionData;
  }
  const engine::AdInfo info = Info(unit);
  const bool banner = unit == engine::AdUnit::Banner,
             rewarded = unit == engine::AdUnit::RewardedVideo;
  switch (report) {
    case AdReport::InitComplete:
      for (const auto& listener : l.init) listener();
      return;
    case AdReport::Ready:
      if (banner)
        for (auto* b : l.banner) b->OnBannerLoaded(info);
      else
        for (auto* i : l.interstitial) i->OnInterstitialReady(info);
      return;
    case AdReport::LoadFailed:
      if (banner)
        for (auto* b : l.banner) b->OnBannerLoadFailed(error);
      else
        for (auto* i : l.interstitial) i->OnInterstitialLoadFailed(error);
      return;
    case AdReport::Available:
      for (auto* r : l.rewarded) r->OnRewardedAvailable(info);
      return;
    case AdReport::Unavailable:
      for (auto* r : l.rewarded) r->OnRewardedUnavailable();
      return;
    case AdReport::Opened:
      if (rewarded) {
        for (auto* r : l.rewarded) r->OnRewardedOpened(info);
      } else {
        // Two passes, so that all interstitial listeners have heard of the opening before the
        // first one is told that the show succeeded.
        for (auto* i : l.interstitial) i->OnInterstitialOpened(info);
        for (auto* i : l.interstitial) i->OnInterstitialShowSucceeded(info);
      }
      return;
    case AdReport::Closed:
      if (rewarded)
        for (auto* r : l.rewarded) r->OnRewardedClosed(info);
      else
        for (auto* i : l.interstitial) i->OnInterstitialClosed(info);
      return;
    case AdReport::Rewarded:
      for (auto* r : l.rewarded) r->OnRewardedEarned({"DefaultRewardedVideo", "Hint", 1}, info);
      return;
    case AdReport::ShowFailed:
      if (rewarded)
        for (auto* r : l.rewarded) r->OnRewardedShowFailed(error, info);
      else
        for (auto* i : l.interstitial) i->OnInterstitialShowFailed(error, info);
      return;
    case AdReport::Impression: {
      // Stays empty when the script turns impression data off. The listeners are called all the
      // same and must cope with an empty value.
      std::optional<engine::ImpressionData> impression;
      if (impressionData)
        impression =
            engine::ImpressionData{info.adNetwork, info.adUnit, info.instanceName, 0.001, {}};
      for (const auto& listener : l.impression) listener(impression);
      return;
    }
  }
}

void SimulatedAdNetwork::WaitForWorker() {
  std::unique_lock lock(mutex_);
  // Cleared before the wait, so that a report queued while this step waits or afterwards schedules
  // a step of its own.
  fencePending_ = false;
  // An empty queue is not enough: the last job has left the queue while it still runs, and
  // working_ covers that time. This blocks the thread that advances the clock, so a listener on
  // the worker must not wait for that thread.
  workIdle_.wait(lock, [this] { return stop_ || (work_.empty() && !working_); });
}

void SimulatedAdNetwork::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      workReady_.wait(lock, [this] { return stop_ || !work_.empty(); });
      if (stop_) return;
      // Taking the job and setting working_ happen under one lock; otherwise WaitForWorker could
      // see an empty queue and an idle worker just before the job starts. The job itself runs
      // unlocked because it takes mutex_ to copy the observer and the listeners.
      job = std::move(work_.front());
      work_.pop_front();
      working_ = true;
    }
    job();
    {
      std::lock_guard lock(mutex_);
      working_ = false;
    }
    workIdle_.notify_all();
  }
}

// --- listeners -------------------------------------------------------------------------------

namespace {
// Searches from the back and removes one entry: {a, b, a} without a becomes {a, b}, so a listener
// added twice is still called once. A reverse iterator's base() lies one past its element, hence
// the std::next before it. A listener not in the list changes nothing.
template <class L>
void RemoveLast(std::vector<L*>& list, L* l) {
  auto it = std::find(list.rbegin(), list.rend(), l);
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void SimulatedAdNetwork::AddImpressionListener(ImpressionListener listener) {
  // Adding takes mutex_ alone and does not wait for a delivery. A report whose lists are already
  // copied misses the new listener, which hears the next one. Duplicates are kept and are called
  // once per entry.
  std::lock_guard lock(mutex_);
  listeners_.impression.push_back(std::move(listener));
}
void SimulatedAdNetwork::AddInitializationListener(InitializationListener listener) {
  std::lock_guard lock(mutex_);
  listeners_.init.push_back(std::move(listener));
}
void SimulatedAdNetwork::AddBannerListener(engine::BannerAdListener* l) {
  std::lock_guard lock(mutex_);
  listeners_.banner.push_back(l);
}
void SimulatedAdNetwork::AddInterstitialListener(engine::InterstitialAdListener* l) {
  std::lock_guard lock(mutex_);
  listeners_.interstitial.push_back(l);
}
void SimulatedAdNetwork::AddRewardedListener(engine::RewardedAdListener* l) {
  std::lock_guard lock(mutex_);
  listeners_.rewarded.push_back(l);
}
// Removal waits for a report being delivered on the network's thread, so the listener gets
// nothing once this returns.
void SimulatedAdNetwork::RemoveBannerListener(engine::BannerAdListener* l) {
  std::lock_guard delivering(delivering_);
  std::lock_guard lock(mutex_);
  RemoveLast(listeners_.banner, l);
}
void SimulatedAdNetwork::RemoveInterstitialListener(engine::InterstitialAdListener* l) {
  std::lock_guard delivering(delivering_);
  std::lock_guard lock(mutex_);
  RemoveLast(listeners_.interstitial, l);
}
void SimulatedAdNetwork::RemoveRewardedListener(engine::RewardedAdListener* l) {
  std::lock_guard delivering(delivering_);
  std::lock_guard lock(mutex_);
  RemoveLast(listeners_.rewarded, l);
}

// --- start-up --------------------------------------------------------------------------------

void SimulatedAdNetwork::Init(const std::string&, const std::vector<engine::AdUnit>&) {
  Call("init", nullptr);
  double delay = 0;
  {
    std::lock_guard lock(mutex_);
    // Counted before the early return, so startCalls also includes repeated calls and calls the
    // script never answers.
    ++starts_;
    // While start-up is pending or done, a further call schedules nothing. Never leaves
    // initPending_ false, so a later call can still succeed once the script has changed.
    if (initialized_ || initPending_ || script_.init == AdInitMode::Never) return;
    initPending_ = true;
    delay = script_.init == AdInitMode::After ? script_.initSeconds : 0;
  }
  Later(delay, [this] { CompleteInit(); });
}

void SimulatedAdNetwork::CompleteInit() {
  {
    // The state changes before the report goes out, so a listener that asks Initialized() from its
    // callback already gets true.
    std::lock_guard lock(mutex_);
    initPending_ = false;
    initialized_ = true;
  }
  // Start-up is reported on the main thread, whatever the thread setting.
  Report(AdReport::InitComplete, engine::AdUnit::RewardedVideo, false);
  // Rewarded ads have no load call. This starts the first load, and the end of each show or a
  // failed show starts the next.
  ScheduleRewarded(script());
}

// --- rewarded --------------------------------------------------------------------------------

void SimulatedAdNetwork::ScheduleRewarded(const AdNetworkScript& s) {
  {
    std::lock_guard lock(mutex_);
    // Keeps at most one rewarded load under way, and starts none while an ad is waiting. With no
    // fill nothing is scheduled and nothing is reported.
    if (!s.rewardedFill || rewardedAvailable_ || rewardedPending_) return;
    rewardedPending_ = true;
  }
  Later(s.loadSeconds, [this] {
    bool worker;
    {
      std::lock_guard lock(mutex_);
      rewardedPending_ = false;
      // The fill is tested again because the script may have changed during the wait: switching to
      // "no_fill" one second into a two-second load means that no ad arrives.
      if (rewardedAvailable_ || !script_.rewardedFill) return;
      rewardedAvailable_ = true;
      worker = script_.worker;
    }
    Report(AdReport::Available, engine::AdUnit::RewardedVideo, worker);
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
    // The ad is used up at once, though its reports come from a later step. A second show in the
    // same frame therefore fails with kNothingToShow. While another ad is open the waiting one is
    // kept.
    if (available) rewardedAvailable_ = false;
  }
  if (!available || s.rewardedShow == RewardedShowMode::ShowFails) {
    const engine::AdError error = available ? kShowFailed : kNothingToShow;
    Later(0, [this, error, worker = s.worker] {
      FailShow(engine::AdUnit::RewardedVideo, error, worker);
    });
    return;
  }
  Later(0, [this, s] {
    // The loss of availability is reported before the opening, from the same step, so listeners
    // see the two in this order.
    Report(AdReport::Unavailable, engine::AdUnit::RewardedVideo, s.worker);
    OpenFullScreen(engine::AdUnit::RewardedVideo, s);
  });
}

// --- interstitial ----------------------------------------------------------------------------

void SimulatedAdNetwork::LoadInterstitial() {
  Call("load", "interstitial");
  const AdNetworkScript s = script();
  Later(s.loadSeconds, [this, s] {
    bool ready, started;
    {
      std::lock_guard lock(mutex_);
      // Start-up is checked when the load ends, not when it is asked for. If both are requested at
      // time 0 and start-up takes 1 second, a 3-second load can fill, while a 0.5-second load
      // fails with kNotStarted.
      started = initialized_;
      ready = started && s.interstitialFill;
      if (ready) interstitialReady_ = true;
    }
    if (ready)
      Report(AdReport::Ready, engine::AdUnit::Interstitial, s.worker);
    else
      Report(AdReport::LoadFailed, engine::AdUnit::Interstitial, s.worker,
             started ? kNoFill : kNotStarted);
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
    // Cleared even when the show is refused, for instance because another ad is open, so a new
    // load is needed before the next try.
    interstitialReady_ = false;
  }
  // This failure does not go through the clock. With reports on the main thread, the listener is
  // called before ShowInterstitial returns.
  if (!ready || s.interstitialShow == InterstitialShowMode::ShowFails)
    return FailShow(engine::AdUnit::Interstitial, ready ? kShowFailed : kNothingToShow, s.worker);
  Later(0, [this, s] { OpenFullScreen(engine::AdUnit::Interstitial, s); });
}

// --- full-screen ads -------------------------------------------------------------------------

void SimulatedAdNetwork::FailShow(engine::AdUnit unit, const engine::AdError& error, bool worker) {
  Report(AdReport::ShowFailed, unit, worker, error);
  // A rewarded ad is replaced without being asked for; an interstitial needs another
  // LoadInterstitial.
  if (unit == engine::AdUnit::RewardedVideo) ScheduleRewarded(script());
}

void SimulatedAdNetwork::OpenFullScreen(engine::AdUnit unit, const AdNetworkScript& s) {
  const bool rewarded = unit == engine::AdUnit::RewardedVideo;
  FullScreenAd ad;
  ad.unit = unit;
  ad.title = rewarded ? "Demo rewarded ad" : "Demo interstitial";
  ad.countdownSeconds = rewarded ? s.openSeconds : 0;
  ad.closeAfterSeconds = rewarded ? 0 : s.interstitialCloseAfter;
  // The presenter keeps this callback and may call it after the network has gone, so it carries
  // the same guard as the clock steps.
  auto closed = [guard = life_.Guard(), this] {
    if (guard) PlayerClosed();
  };
  // Without a presenter the ad still opens and runs its course in state and reports alone. If the
  // presenter refuses, open_ is never set and the show fails.
  if (presenter_ && !presenter_->ShowFullScreen(ad, closed))
    return FailShow(unit, kShowFailed, s.worker);
  int generation;
  {
    std::lock_guard lock(mutex_);
    // The script is stored with the ad, so a SetScript while it is open does not change how it
    // ends.
    open_ = Open{unit, clock_.Now(), s};
    generation = ++openGeneration_;
  }
  Report(AdReport::Opened, unit, s.worker);
  Report(AdReport::Impression, unit, s.worker);

  const Ending ending = EndingOf(unit, s);
  if (ending == Ending::Player) return;
  Later(s.openSeconds, [this, generation, ending] {
    {
      std::lock_guard lock(mutex_);
      // Testing open_ alone would not do, since another ad may be open by now. With openSeconds 5,
      // say an ad opens at 0 as generation 1, the player closes it at 2 (generation 2) and the
      // next opens at 3 (generation 3). The first ad's step at 5 sees 3 instead of 1 and leaves
      // the new ad alone.
      if (!open_ || openGeneration_ != generation) return;  // the player closed it first
    }
    EndFullScreen(ending);
  });
}

SimulatedAdNetwork::Ending SimulatedAdNetwork::EndingOf(engine::AdUnit unit,
                                                        const AdNetworkScript& s) {
  if (unit != engine::AdUnit::RewardedVideo) {
    if (s.interstitialShow == InterstitialShowMode::OpensThenFails) return Ending::Fails;
    return s.interstitialWaitsForPlayer ? Ending::Player : Ending::Closes;
  }
  switch (s.rewardedShow) {
    case RewardedShowMode::Watched:
      return Ending::ClosesRewarded;
    case RewardedShowMode::ClosedEarly:
      return Ending::Closes;
    case RewardedShowMode::LateReward:
      return Ending::ClosesThenRewarded;
    case RewardedShowMode::OpensThenFails:
      return Ending::Fails;
    // Covers Player. ShowFails does not get this far, because ShowRewardedVideo has already failed
    // the show.
    default:
      return Ending::Player;  // the player closes it
  }
}

void SimulatedAdNetwork::PlayerClosed() {
  bool reward = false;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    const Open& o = *open_;
    // Only these two modes can reward a close by the player; in LateReward an early close brings
    // no reward, not even later. With openSeconds 5 and an ad opened at 10, closing at 14.9 earns
    // nothing and closing at 15 earns the reward. The tolerance keeps rounding from denying it at
    // exactly 5 seconds.
    const bool watchable = o.script.rewardedShow == RewardedShowMode::Watched ||
                           o.script.rewardedShow == RewardedShowMode::Player;
    reward = o.unit == engine::AdUnit::RewardedVideo && watchable &&
             clock_.Now() - o.openedAt + 1e-9 >= o.script.openSeconds;
  }
  EndFullScreen(reward ? Ending::ClosesRewarded : Ending::Closes);
}

void SimulatedAdNetwork::EndFullScreen(Ending ending) {
  Open o;
  {
    std::lock_guard lock(mutex_);
    // The first ending takes open_ away and a second one stops here. This also covers a presenter
    // that calls back while it is being hidden below.
    if (!open_) return;
    o = *open_;
    open_.reset();
    ++openGeneration_;
  }
  if (presenter_) presenter_->HideFullScreen();
  const bool worker = o.script.worker;
  // FailShow starts the next rewarded load itself, so the return skips only work already done.
  if (ending == Ending::Fails) return FailShow(o.unit, kShowFailed, worker);
  // The reward normally comes before the close. ClosesThenRewarded turns this round and sends it
  // kLateRewardSeconds after the close, by which time another ad may be loaded or open.
  if (ending == Ending::ClosesRewarded) Report(AdReport::Rewarded, o.unit, worker);
  Report(AdReport::Closed, o.unit, worker);
  if (o.unit != engine::AdUnit::RewardedVideo) return;
  if (ending == Ending::ClosesThenRewarded)
    Later(AdNetworkScript::kLateRewardSeconds,
          [this, worker] { Report(AdReport::Rewarded, engine::AdUnit::RewardedVideo, worker); });
  ScheduleRewarded(script());
}

// --- banner ----------------------------------------------------------------------------------

void SimulatedAdNetwork::LoadBanner(engine::BannerSize, engine::BannerPosition,
                                    const std::string&) {
  Call("load_banner", "banner");
  AdNetworkScript s;
  int generation;
  {
    std::lock_guard lock(mutex_);
    s = script_;
    // Remembered so that the step can tell whether DestroyBanner ran during the load; if so, it
    // ends without reporting either success or failure.
    generation = bannerGeneration_;
  }
  Later(s.loadSeconds, [this, s, generation] {
    bool loaded, started;
    {
      std::lock_guard lock(mutex_);
      if (generation != bannerGeneration_) return;  // destroyed meanwhile
      started = initialized_;
      loaded = started && s.bannerFill;
      // HideBanner does not cancel a load under way: one that fills clears the hidden flag and
      // shows the banner. A failed load leaves an earlier banner as it was.
      if (loaded) {
        bannerLoaded_ = true;
        bannerHidden_ = false;
      }
    }
    if (!loaded)
      return Report(AdReport::LoadFailed, engine::AdUnit::Banner, s.worker,
                    started ? kNoFill : kNotStarted);
    // The banner is put on screen before Ready is reported, so listeners hear of it once the
    // presenter has been told.
    if (presenter_) presenter_->SetBannerShown(true);
    Report(AdReport::Ready, engine::AdUnit::Banner, s.worker);
  });
}

void SimulatedAdNetwork::DestroyBanner() {
  Call("destroy_banner", "banner");
  {
    std::lock_guard lock(mutex_);
    // Moving the generation on silences all banner loads still on the clock, not just the latest.
    ++bannerGeneration_;
    bannerLoaded_ = false;
  }
  if (presenter_) presenter_->SetBannerShown(false);
}

void SimulatedAdNetwork::HideBanner() {
  Call("hide_banner", "banner");
  {
    std::lock_guard lock(mutex_);
    // Unlike DestroyBanner, this keeps bannerLoaded_ and the generation. BannerShown turns false,
    // and the next load that fills makes it true again.
    bannerHidden_ = true;
  }
  if (presenter_) presenter_->SetBannerShown(false);
}

}  // namespace backends::adsim
