// The simulated ad network by itself, on a clock the test steps: the script's keys and values,
// what each mode reports and in which order, the one-impression rule, the banner's life, and
// that a removed listener hears nothing more.
#include "backends/adsim/simulated_ad_network.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using backends::adsim::AdNetworkScript;
using backends::adsim::SimulatedAdNetwork;

// Steps due in order of time, then of asking; a step asked for while stepping waits for the
// next Advance, as a frame's would.
struct StepClock : backends::adsim::AdNetworkClock {
  double now = 0;
  // Keyed by the absolute time a step is due, not by its delay. A multimap keeps equal keys in
  // insertion order, so steps due at the same moment run in the order they were asked for.
  std::multimap<double, std::function<void()>> due;
  double Now() const override { return now; }
  void After(double seconds, std::function<void()> step) override {
    due.emplace(now + seconds, std::move(step));
  }
  void Advance(double seconds) {
    now += seconds;
    // The whole queue is taken out before any step runs, so a step may call After without
    // disturbing this loop. A step asked for with zero delay lands in the emptied queue and runs
    // on the next call.
    auto ready = std::move(due);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
    due.clear();
    for (auto it = ready.begin(); it != ready.end();) {
      // Adding 1/60 again and again leaves a small rounding error; without the tolerance, a step
      // due exactly on a frame could slip to the next one.
      if (it->first > now + 1e-9) break;
      it->second();
      it = ready.erase(it);
    }
    // Steps still in the future rejoin those asked for during the loop.
    due.merge(ready);
  }
  void Run(double seconds) {
    // Time passes in whole frames, so steps that ask for further steps get their turns. A single
    // Advance(1) would run just the first link of such a chain.
    for (double t = 0; t < seconds; t += 1.0 / 60) Advance(1.0 / 60);
  }
};

// Writes every callback into one list, prefixed i, r or b for interstitial, rewarded and banner,
// so a test can compare the exact order of reports. The ad details passed along are ignored.
struct Recorder : engine::InterstitialAdListener,
                  engine::RewardedAdListener,
                  engine::BannerAdListener {
  std::vector<std::string> heard;
  void OnInterstitialReady(const engine::AdInfo&) override { heard.push_back("i ready"); }
  void OnInterstitialLoadFailed(const engine::AdError&) override {
    heard.push_back("i load_failed");
  }
  void OnInterstitialOpened(const engine::AdInfo&) override { heard.push_back("i opened"); }
  void OnInterstitialShowFailed(const engine::AdError&, const engine::AdInfo&) override {
    heard.push_back("i show_failed");
  }
  void OnInterstitialClosed(const engine::AdInfo&) override { heard.push_back("i closed"); }
  void OnRewardedOpened(const engine::AdInfo&) override { heard.push_back("r opened"); }
  void OnRewardedClosed(const engine::AdInfo&) override { heard.push_back("r closed"); }
  void OnRewardedAvailable(const engine::AdInfo&) override { heard.push_back("r available"); }
  void OnRewardedUnavailable() override { heard.push_back("r unavailable"); }
  void OnRewardedShowFailed(const engine::AdError&, const engine::AdInfo&) override {
    heard.push_back("r show_failed");
  }
  void OnRewardedEarned(const engine::AdReward&, const engine::AdInfo&) override {
    heard.push_back("r rewarded");
  }
  void OnBannerLoaded(const engine::AdInfo&) override { heard.push_back("b ready"); }
  void OnBannerLoadFailed(const engine::AdError&) override { heard.push_back("b load_failed"); }
};

struct Network : ::testing::Test {
  // Brings a network up with the given settings. Listeners are added before Init so that no report
  // is missed; the one-second run covers start-up and the first rewarded video, and clearing the
  // list lets each test begin with nothing heard.
  void Start(const std::vector<std::pair<std::string, nlohmann::json>>& settings = {}) {
    AdNetworkScript script;
    for (const auto& [key, value] : settings)
      backends::adsim::ApplyAdNetworkSetting(script, key, value);
    network = std::make_unique<SimulatedAdNetwork>(clock, script);
    network->AddInterstitialListener(&recorder);
    network->AddRewardedListener(&recorder);
    network->AddBannerListener(&recorder);
    // An impression without data adds zero.
    network->AddImpressionListener([this](const auto& i) { impressions += i.has_value(); });
    network->Init("key", {});
    clock.Run(1);
    recorder.heard.clear();
  }
  // The clock and recorder are declared before the network, which uses both, so they outlive it:
  // members are destroyed in reverse order.
  StepClock clock;
  Recorder recorder;
  int impressions = 0;
  std::unique_ptr<SimulatedAdNetwork> network;
};

TEST(AdNetworkScript, KeysAndValuesAsTheBotNamesThem) {
  AdNetworkScript s;
  backends::adsim::ApplyAdNetworkSetting(s, "init", 2.5);
  EXPECT_EQ(s.init, backends::adsim::AdInitMode::After);
  EXPECT_EQ(s.initSeconds, 2.5);
  backends::adsim::ApplyAdNetworkSetting(s, "init", "never");
  EXPECT_EQ(s.init, backends::adsim::AdInitMode::Never);
  backends::adsim::ApplyAdNetworkSetting(s, "rewardedShow", "late_reward");
  EXPECT_EQ(s.rewardedShow, backends::adsim::RewardedShowMode::LateReward);
  backends::adsim::ApplyAdNetworkSetting(s, "thread", "worker");
  EXPECT_TRUE(s.worker);
  // Numeric text becomes a number and other text stays a string. The difference matters because a
  // setting such as openSeconds refuses the string "3".
  EXPECT_EQ(backends::adsim::AdNetworkOptionValue("3"), nlohmann::json(3.0));
  EXPECT_EQ(backends::adsim::AdNetworkOptionValue("now"), nlohmann::json("now"));

  // Covers an unknown key, wrong types, numbers out of range, and words that belong elsewhere:
  // "player" is a mode of rewardedShow, not of interstitialShow.
  const std::pair<const char*, nlohmann::json> refused[] = {
      {"bogus", "fill"},
      {"init", "later"},
      {"init", -1},
      {"interstitial", "yes"},
      {"interstitialShow", "player"},
      {"rewardedShow", 1},
      {"banner", true},
      {"openSeconds", "3"},
      {"loadSeconds", 1e9},
      {"thread", "gpu"},
  };
  for (const auto& [key, value] : refused) {
    SCOPED_TRACE(std::string(key) + " " + value.dump());
    AdNetworkScript before;
    AdNetworkScript after = before;
    try {
      backends::adsim::ApplyAdNetworkSetting(after, key, value);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.find(key) != std::string::npos) << what;
    }
    // A refused setting must leave the script as it was; these are fields that some of the rows
    // above try to set.
    EXPECT_EQ(after.init, before.init);
    EXPECT_EQ(after.openSeconds, before.openSeconds);
    EXPECT_EQ(after.worker, before.worker);
  }
}

TEST_F(Network, EachRewardedModeReportsInItsOrder) {
  struct Case {
    const char* mode;
    std::vector<std::string> heard;
  };
  // Opening uses up the video, hence "r unavailable" first; a show that fails before opening skips
  // that report. Each case ends with a video available again, which the next case needs.
  const Case cases[] = {
      {"watched", {"r unavailable", "r opened", "r rewarded", "r closed", "r available"}},
      {"closed_early", {"r unavailable", "r opened", "r closed", "r available"}},
      {"late_reward", {"r unavailable", "r opened", "r closed", "r rewarded", "r available"}},
      {"show_fails", {"r show_failed", "r available"}},
      {"opens_then_fails", {"r unavailable", "r opened", "r show_failed", "r available"}},
  };
  Start();
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // SetScript takes a whole script, so the current one is copied and a single key changed.
    AdNetworkScript s = network->script();
    backends::adsim::ApplyAdNetworkSetting(s, "rewardedShow", c.mode);
    network->SetScript(s);
    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    network->ShowRewardedVideo();
    EXPECT_TRUE(recorder.heard.empty()) << "nothing within the call";
    clock.Run(4);
    EXPECT_EQ(recorder.heard, c.heard);
    // The impression count runs on across cases, so the expected totals are 1, 2, 3, 3, 4:
    // opens_then_fails still counts, because its ad did open.
    opened += std::string(c.mode) != "show_fails";
    EXPECT_EQ(impressions, opened) << "one impression per opened ad";
    recorder.heard.clear();
  }
}

TEST_F(Network, APlayerClosesThePlaceholderAndEarnsOnlyAfterOpenSeconds) {
  Start({{"rewardedShow", "player"}, {"openSeconds", 2}});
  // With openSeconds at 2, closing after 1.0 s earns nothing and closing after 2.5 s earns the
  // reward. The longer hold also shows that the placeholder does not close by itself once
  // openSeconds have passed.
  for (const double held : {1.0, 2.5}) {
    SCOPED_TRACE(held);
    network->ShowRewardedVideo();
    clock.Run(held);
    EXPECT_TRUE(network->FullScreenOpen()) << "it waits for the player";
    network->PlayerClosed();
    EXPECT_FALSE(network->FullScreenOpen());
    clock.Run(1);
    const bool rewarded = std::find(recorder.heard.begin(), recorder.heard.end(), "r rewarded") !=
                          recorder.heard.end();
    EXPECT_EQ(rewarded, held >= 2);
    recorder.heard.clear();
  }
}

TEST_F(Network, InterstitialsLoadWhenAskedAndAScriptedShowFailureComesAtOnce) {
  Start({{"interstitialShow", "show_fails"}});
  // Unlike the rewarded video, an interstitial is not loaded by start-up alone.
  EXPECT_FALSE(network->IsInterstitialReady());
  network->LoadInterstitial();
  clock.Run(0.6);
  EXPECT_EQ(recorder.heard, std::vector<std::string>{"i ready"});
  network->ShowInterstitial();
  // The clock has not moved since the show, so the failure was reported from within the call. The
  // earlier "i ready" is still in the list.
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"i ready", "i show_failed"}));
  AdNetworkScript s = network->script();
  backends::adsim::ApplyAdNetworkSetting(s, "interstitial", "no_fill");
  network->SetScript(s);
  network->LoadInterstitial();
  clock.Run(0.6);
  EXPECT_EQ(recorder.heard.back(), "i load_failed");
}

TEST_F(Network, TheBannerLoadsHidesAndADestroyedOneNeverArrives) {
  Start();
  network->LoadBanner(engine::BannerSize::Smart, engine::BannerPosition::Bottom, "p");
  // The load is still pending here; the second that follows would have delivered the banner, as
  // the same wait does below.
  network->DestroyBanner();
  clock.Run(1);
  EXPECT_TRUE(recorder.heard.empty()) << "destroyed before it loaded";
  network->LoadBanner(engine::BannerSize::Smart, engine::BannerPosition::Bottom, "p");
  clock.Run(1);
  EXPECT_TRUE(network->BannerShown());
  network->HideBanner();
  EXPECT_FALSE(network->BannerShown());
}

TEST_F(Network, ThreadedARemovedListenerHearsNothingMore) {
  Start();  // on the main thread until the video is there
  AdNetworkScript s = network->script();
  s.worker = true;
  network->SetScript(s);
  network->ShowRewardedVideo();
  clock.Advance(1.0 / 60);
  network->RemoveRewardedListener(&recorder);
  // A copy taken after the removal: whatever arrived before it is allowed, and five more seconds
  // of the running ad must add nothing.
  const auto heard = recorder.heard;
  clock.Run(5);
  EXPECT_EQ(recorder.heard, heard);
}

TEST(AdNetworkStartUp, StartsOnceAfterItsDelayAndNeverWhenToldSo) {
  StepClock clock;
  SimulatedAdNetwork network(clock);
  AdNetworkScript s;
  backends::adsim::ApplyAdNetworkSetting(s, "init", 2);
  network.SetScript(s);
  int complete = 0;
  network.AddInitializationListener([&] { ++complete; });
  network.Init("k", {});
  // A repeated Init during the delay must not schedule a second start. With a delay of 2 s, the
  // checks fall at about 1.9 s and 2.1 s, on either side of it.
  network.Init("k", {});
  clock.Run(1.9);
  EXPECT_EQ(complete, 0);
  clock.Run(0.2);
  EXPECT_EQ(complete, 1);
  network.Init("k", {});
  clock.Run(3);
  EXPECT_EQ(complete, 1) << "started once";
  // All three Init calls are counted, though the listener heard a single completion.
  EXPECT_EQ(network.startCalls(), 3);
}

}  // namespace
