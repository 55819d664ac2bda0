// The ad system on the headless host, end to end inside the process: the hub's requests, the
// ad system, the pacing core, the adapters and the simulated network (with reports raised on it
// for the orders no script gives). Each case checks what a player and the services see: the
// completion and how often it came, the toasts, the music, the time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "ads/ads_break_manager.h"
#include "ads/ads_fixture.h"
#include "ads/ads_global_system.h"
#include "ads/demo_ad.h"
#include "ads/iron_source_ads_manager.h"
#include "engine/camera.h"
#include "engine/pointer_buttons.h"
#include "engine/scoped_instance.h"
#include "engine/ui.h"
#include "gameplay/draw_manager.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "modules.h"

namespace {

using adstest::AdsGame;

// Each row gets a fresh game, so the pause, resume and toast counts start from zero. The same
// closing checks apply to success, failure and refusal: whatever happened to the ad, the requester
// has one answer and the game has its clock and its music back.
TEST(AdsRewarded, EveryOutcomeCompletesOnceWithTheMusicAndTheClockGivenBack) {
  struct Case {
    const char* rewarded;
    const char* show;
    bool result;
    bool toastSorry;  // refused at once
  };
  // Columns: the load script, the show script, the completion's value, and whether the request is
  // refused at once. The late_reward row expects true, so a reward that follows the close still
  // counts there.
  const Case cases[] = {
      {"fill", "watched", true, false},           {"fill", "closed_early", false, false},
      {"fill", "late_reward", true, false},       {"fill", "show_fails", false, false},
      {"fill", "opens_then_fails", false, false}, {"no_fill", "watched", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rewarded) + " " + c.show);
    AdsGame g(AdsGame::Settings{{"rewarded", c.rewarded}, {"rewardedShow", c.show}});
    std::vector<bool> got;
    g.Hint(got);
    // A refusal answers inside Hint and says sorry. An accepted request has so far only announced
    // the break, so an answer at this point would be too early.
    if (c.toastSorry) {
      EXPECT_EQ(got, std::vector<bool>{false}) << "refused within the call";
      EXPECT_EQ(g.toasts, std::vector<std::string>{adstest::kSorry});
    } else {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(g.toasts, std::vector<std::string>{"Ads Break!"});
    }
    // Long enough for the break, the ad and the grace after the close, so a second answer would
    // show up in got as an extra entry.
    g.host.Seconds(12);
    EXPECT_EQ(got, std::vector<bool>{c.result}) << "exactly once";
    EXPECT_EQ(g.host.engine.timeScale(), 1.0f);
    // The no_fill row expects the pair too: a refusal for want of an ad must not leave the music
    // paused.
    EXPECT_EQ(g.MusicPauses(), 1);
    EXPECT_EQ(g.MusicResumes(), 1);
    EXPECT_FALSE(AdsBreakManager::catching());
    EXPECT_FALSE(DemoAd::shown());
  }
}

// Pins the length of the grace from both sides, measured from the frame in which the ad closes.
TEST(AdsRewarded, AClosedEarlyAdCompletesFalseOnlyAfterTheGrace) {
  AdsGame g(AdsGame::Settings{{"rewardedShow", "closed_early"}, {"openSeconds", "2"}});
  std::vector<bool> got;
  g.Hint(got);
  g.host.Seconds(1.1f);  // the break, then the show
  ASSERT_TRUE(g.network().FullScreenOpen());
  EXPECT_EQ(g.host.engine.timeScale(), 0.0f) << "the game clock stands still while it is open";
  while (g.network().FullScreenOpen()) g.host.Frame();
  // 0.9 s after the close is still inside the grace; 0.9 + 0.2 = 1.1 s is past it. A grace shorter
  // than 0.9 s or longer than 1.1 s fails one of the two checks.
  g.host.Seconds(0.9f);
  EXPECT_TRUE(got.empty()) << "a reward may still come within the grace";
  g.host.Seconds(0.2f);
  EXPECT_EQ(got, std::vector<bool>{false});
}

// Reports no script gives, raised on the network when the test says.
struct Raised : ::testing::Test {
  // Sends the report whatever the script says and whether or not an ad is open, so a test can
  // place a reward before the close, after it or twice.
  void Reward() {
    g.network().Raise(backends::adsim::AdReport::Rewarded, engine::AdUnit::RewardedVideo);
  }
  // Under closed_early the network gives no reward of its own, so a true answer comes from
  // Reward() unless a test changes the script. The short open and load times keep an ad ready for
  // a test that asks more than once.
  AdsGame g{{{"rewardedShow", "closed_early"}, {"openSeconds", "0.5"}, {"loadSeconds", "0.1"}}};
};

// Both cases run on the same game, so the second also shows that the first left no request or
// timer behind.
TEST_F(Raised, ARewardWithinTheGraceCountsAndOneAfterItIsDropped) {
  struct Case {
    float rewardAfterClose;
    bool result;
  };
  // The grace is about 1 s: a reward 0.5 s after the close falls inside it, one at 1.5 s comes
  // after the request was already answered false.
  for (const Case c : {Case{0.5f, true}, Case{1.5f, false}}) {
    SCOPED_TRACE(c.rewardAfterClose);
    std::vector<bool> got;
    g.Hint(got);
    g.host.Seconds(1.1f);
    ASSERT_TRUE(g.network().FullScreenOpen());
    while (g.network().FullScreenOpen()) g.host.Frame();
    g.host.Seconds(c.rewardAfterClose);
    Reward();
    // In the first case this runs to 0.5 + 1.5 = 2 s after the close, past the grace, so a stray
    // false from the grace running out would appear as a second entry.
    g.host.Seconds(1.5f);
    EXPECT_EQ(got, std::vector<bool>{c.result});
    if (!c.result) {
      // The log shows that the late reward did arrive and was turned away, which the answers alone
      // cannot tell.
      EXPECT_TRUE(g.log.Contains(engine::LogLevel::Info, "dropped"));
    }
    g.host.Seconds(1);
  }
}

// The first reward uses up the waiting request, so an identical report afterwards finds nobody to
// answer.
TEST_F(Raised, ADuplicateRewardIsDropped) {
  g.Script("rewardedShow", "watched");
  std::vector<bool> got;
  g.Hint(got);
  // A break of about 1 s and an ad of 0.5 s fit into 2 s, so the request is complete before the
  // second reward is raised.
  g.host.Seconds(2);
  ASSERT_EQ(got, std::vector<bool>{true});
  Reward();
  g.host.Seconds(1);
  EXPECT_EQ(got, std::vector<bool>{true});
  EXPECT_TRUE(g.log.Contains(engine::LogLevel::Info, "rewarded reward: no show request waits"));
}

// The answer and the return of the game are separate steps: the reward answers the requester at
// once, while the music and the clock wait until the ad no longer covers the game.
TEST_F(Raised, ARewardWhileTheAdIsOpenResumesTheMusicOnlyAtTheClose) {
  g.Script("rewardedShow", "player");
  // The ad would earn its own reward only after 60 s, far longer than this test runs, so the one
  // seen here is the raised one.
  g.Script("openSeconds", 60);
  std::vector<bool> got;
  g.Hint(got);
  g.host.Seconds(1.2f);
  ASSERT_TRUE(g.network().FullScreenOpen());
  Reward();
  g.host.Seconds(0.2f);
  EXPECT_EQ(got, std::vector<bool>{true}) << "the hint comes with the reward";
  EXPECT_EQ(g.MusicResumes(), 0) << "the ad still covers the game";
  g.network().PlayerClosed();  // long before its 60 s: no reward of its own
  g.host.Frame();
  EXPECT_EQ(g.MusicResumes(), 1);
  EXPECT_EQ(g.host.engine.timeScale(), 1.0f);
  // The close gives the music and the clock back but must not answer a request that the reward has
  // already answered.
  EXPECT_EQ(got, std::vector<bool>{true});
}

// One request holds the ad system from its break to the end of its ad. Others in that time are
// answered false within the call, and the first must still finish as if they had not come.
TEST(AdsOneAtATime, ARequestDuringAnotherIsNotReadyAndLeavesTheMusic) {
  AdsGame g(AdsGame::Settings{{"openSeconds", "2"}});
  std::vector<bool> first, during, open;
  g.Hint(first);
  g.host.Seconds(0.5f);  // inside the break
  g.Hint(during);
  EXPECT_EQ(during, std::vector<bool>{false});
  // 0.5 + 1 = 1.5 s after the first request: past the break of about 1 s and well within the 2 s
  // the ad stays open.
  g.host.Seconds(1);  // the ad is open now
  ASSERT_TRUE(g.network().FullScreenOpen());
  g.LevelEnd(3, open);
  EXPECT_EQ(open, std::vector<bool>{false});
  EXPECT_EQ(g.MusicPauses(), 1) << "the refused requests left the music alone";
  // The count covers both refusals, so it also shows that the refused level-end request stays
  // silent.
  EXPECT_EQ(g.Count(g.toasts, adstest::kSorry), 1) << "the rewarded one says sorry";
  g.host.Seconds(3);
  EXPECT_EQ(first, std::vector<bool>{true});
  EXPECT_EQ(g.MusicResumes(), 1);
  // Shows that the refusals and the finished ad left the system free; a hold that was not released
  // would turn this answer into false.
  std::vector<bool> after;
  g.Hint(after);
  g.host.Seconds(5);
  EXPECT_EQ(after, std::vector<bool>{true}) << "free again once the first is over";
}

// The interstitial counterpart of the rewarded outcomes: here a normal close is the success, as
// there is no reward to wait for.
TEST(AdsInterstitial, OutcomesCompleteOnceAndTheClockRunsAgain) {
  struct Case {
    const char* show;
    bool result;
  };
  for (const Case c :
       {Case{"closes", true}, Case{"show_fails", false}, Case{"opens_then_fails", false}}) {
    SCOPED_TRACE(c.show);
    AdsGame g(AdsGame::Settings{{"interstitialShow", c.show}});
    g.host.Seconds(60);  // past the bundled initial gap of 60 s
    std::vector<bool> got;
    g.LevelEnd(3, got);
    ASSERT_TRUE(got.empty()) << "level 3 qualifies and the gap is over";
    g.host.Seconds(1.1f);
    // With show_fails no ad opens, so the clock need not stand still at this moment. The other two
    // are open at 1.1 s, including the one that fails afterwards.
    if (std::string(c.show) != "show_fails") {
      EXPECT_EQ(g.host.engine.timeScale(), 0.0f);
    }
    g.host.Seconds(4);
    EXPECT_EQ(got, std::vector<bool>{c.result});
    EXPECT_EQ(g.host.engine.timeScale(), 1.0f);
    // Compared with each other rather than with a fixed number: what counts is that no pause is
    // left without its resume.
    EXPECT_EQ(g.MusicPauses(), g.MusicResumes());
    EXPECT_EQ(g.Count(g.toasts, "Ads Break!"), 1);
  }
}

// Closing an interstitial loads the next one. A failure of that load belongs to no show request
// and must not be taken as the answer to the ad just seen.
TEST(AdsInterstitial, AReloadFailureAfterTheCloseIsDropped) {
  AdsGame g;
  g.host.Seconds(60);
  std::vector<bool> got;
  g.LevelEnd(3, got);
  g.host.Seconds(1.1f);
  // Changed while the ad is open: that one is already loaded, so the new setting affects the
  // reload alone. The lambda edits a copy of the current script, which keeps the other settings as
  // they are.
  g.network().SetScript([&] {
    auto s = g.network().script();
    s.interstitialFill = false;  // the reload at the close fails
    return s;
  }());
  g.host.Seconds(4);
  EXPECT_EQ(got, std::vector<bool>{true});
  EXPECT_TRUE(g.log.Contains(engine::LogLevel::Info, "interstitial load failure: no show request"));
}

TEST(AdsInterstitial, TheGapsCountOnTheGameClockAndARefusalIsSilent) {
  AdsGame g;
  std::vector<bool> inside;
  g.LevelEnd(3, inside);  // inside the initial gap
  EXPECT_EQ(inside, std::vector<bool>{false});
  EXPECT_TRUE(g.toasts.empty());
  std::vector<bool> rule;
  // Takes the game past the initial gap, so the refusal of level 2 can come from the level rule
  // and not from the time rule.
  g.host.Seconds(60);
  // Copied after the first refusal, so the comparison below covers the level 2 request alone.
  const auto music = g.music;
  g.LevelEnd(2, rule);  // below activeLevel 3
  EXPECT_EQ(rule, std::vector<bool>{false});
  EXPECT_EQ(g.music, music) << "the level rule touches no music";
}

// With init set to never the network does not come up, so every hint is a chance to start it
// again; the limit between attempts is what keeps the count low.
TEST(AdsStartUp, TheNetworkStartsOnceAndRetriesAtMostEvery30Seconds) {
  AdsGame g(AdsGame::Settings{{"init", "never"}});
  EXPECT_EQ(g.network().startCalls(), 1);
  std::vector<bool> got;
  // Counted from here, the hints fall at 0, 5, 10, 15 and 20 s and the loop ends at 25 s. The
  // further 6 s put the next hint at 31 s, past the limit.
  for (int i = 0; i < 5; ++i) {
    g.Hint(got);
    g.host.Seconds(5);
  }
  EXPECT_EQ(g.network().startCalls(), 1) << "within 30 s of real time";
  g.host.Seconds(6);
  g.Hint(got);
  EXPECT_EQ(g.network().startCalls(), 2) << "one recovery attempt";
  // Five hints in the loop and one after it. The one that triggers the new start is answered false
  // as well; it does not wait for the start to succeed.
  EXPECT_EQ(got, std::vector<bool>(6, false));
}

// Repeated readiness checks must not attach the impression listener again, or one shown ad would
// be logged several times.
TEST(AdsStartUp, EveryImpressionIsReportedOnceWhateverTheChecks) {
  AdsGame g(AdsGame::Settings{{"init", "2"}});
  std::vector<bool> got;
  for (int i = 0; i < 3; ++i) g.Hint(got);  // readiness checks before start-up completes
  g.host.Seconds(3);
  for (int i = 0; i < 2; ++i) {
    g.Hint(got);
    g.host.Seconds(6);
  }
  int impressions = 0;
  // The comparison adds 1 or 0 and takes the whole text, so a line that merely contains the
  // event's name is not counted.
  for (const auto& line : g.log.Lines()) impressions += line.text == "event name ad_impression";
  EXPECT_EQ(impressions, 2);
  // The three early hints left their answers in got too, so the true ones are counted instead of
  // comparing the whole list.
  EXPECT_EQ(std::count(got.begin(), got.end(), true), 2);
}

// Stands in front of the network in the host's binding and notes what the ad system asks.
struct NotedAds : engine::AdMediation {
  // Keeps a reference, not a copy: the wrapped network has to outlive this object.
  explicit NotedAds(engine::AdMediation& inner) : inner(inner) {}
  void AddImpressionListener(ImpressionListener l) override {
    // Noted before it is passed on, so the order in calls stays right even if the inner network
    // reacts within the call.
    calls.push_back("AddImpressionListener");
    inner.AddImpressionListener(std::move(l));
  }
  void AddInitializationListener(InitializationListener l) override {
    calls.push_back("AddInitializationListener");
    inner.AddInitializationListener(std::move(l));
  }
  void Init(const std::string& key, const std::vector<engine::AdUnit>& units) override {
    calls.push_back("Init");
    inner.Init(key, units);
  }
  // From here on calls are passed through without a note, so the game meets the same network
  // behaviour as without the wrapper.
  void ValidateIntegration() override { inner.ValidateIntegration(); }
  void SetPauseGameOnFullScreenAds(bool on) override { inner.SetPauseGameOnFullScreenAds(on); }
  void SetTrackNetworkState(bool on) override { inner.SetTrackNetworkState(on); }
  void SetApplicationPaused(bool p) override { inner.SetApplicationPaused(p); }
  void LoadBanner(engine::BannerSize s, engine::BannerPosition p, const std::string& n) override {
    inner.LoadBanner(s, p, n);
  }
  void DestroyBanner() override { inner.DestroyBanner(); }
  void HideBanner() override { inner.HideBanner(); }
  void SetSmartBannerAdaptive(bool a) override { inner.SetSmartBannerAdaptive(a); }
  void LoadInterstitial() override { inner.LoadInterstitial(); }
  bool IsInterstitialReady() const override { return inner.IsInterstitialReady(); }
  void ShowInterstitial() override { inner.ShowInterstitial(); }
  bool IsRewardedVideoAvailable() const override { return inner.IsRewardedVideoAvailable(); }
  void ShowRewardedVideo() override { inner.ShowRewardedVideo(); }
  void AddBannerListener(engine::BannerAdListener* l) override { inner.AddBannerListener(l); }
  void RemoveBannerListener(engine::BannerAdListener* l) override { inner.RemoveBannerListener(l); }
  void AddInterstitialListener(engine::InterstitialAdListener* l) override {
    inner.AddInterstitialListener(l);
  }
  void RemoveInterstitialListener(engine::InterstitialAdListener* l) override {
    inner.RemoveInterstitialListener(l);
  }
  void AddRewardedListener(engine::RewardedAdListener* l) override { inner.AddRewardedListener(l); }
  void RemoveRewardedListener(engine::RewardedAdListener* l) override {
    inner.RemoveRewardedListener(l);
  }
  engine::AdMediation& inner;
  // Names in the order the calls came; the test below compares both how often and where they
  // appear.
  std::vector<std::string> calls;
};

// Builds the host by hand instead of using AdsGame, because the wrapper has to be in the binding
// before the game is configured.
TEST(AdsStartUp, ListenersAreAttachedOnceBeforeTheStartCall) {
  backends::headless::HeadlessHost host;
  NotedAds noted(host.services.ads);
  engine::Services binding = host.services.services();
  binding.ads = &noted;
  // Replaces just the ads entry of the host's services. Done after Configure or Start, the first
  // registrations could reach the network without being noted.
  host.core().Bind(host.services, binding);
  app::AppOptions options;
  options.adNetwork = {{"init", "never"}};
  app::GameApp game(host, options);
  game.Configure();
  game.Start();
  ASSERT_TRUE(game.RunUntilReady());
  std::vector<bool> got;
  for (int i = 0; i < 3; ++i) {
    CustomSystem::SystemManager::ShowAds(
        AdsType::REWARDED, [&](bool b) { got.push_back(b); }, AdsPlacement::ShoHint);
    // 31 s outlast the 30 s between start attempts, so a later hint starts the network again.
    // Listeners attached along with each start would then be counted more than once.
    host.Seconds(31);
  }
  const auto& calls = noted.calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "AddImpressionListener"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "AddInitializationListener"), 1);
  EXPECT_GE(std::count(calls.begin(), calls.end(), "Init"), 2) << "the recovery start calls";
  const auto firstInit = std::find(calls.begin(), calls.end(), "Init");
  const auto listener = std::find(calls.begin(), calls.end(), "AddInitializationListener");
  // Iterators into one vector compare by position. The order matters because a network that
  // finishes starting within Init would otherwise report to nobody.
  EXPECT_LT(listener, firstInit);
}

TEST(AdsBanner, RequestedTenSecondsAfterStartUpAndNeverAfterHide) {
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden first" : "shown");
    // Start-up held back, then let through by the recovery start call, so its moment is known.
    AdsGame g(AdsGame::Settings{{"init", "never"}});
    // Past the 30 s limit, so the hint below is allowed to start the network again.
    g.host.Seconds(31);
    auto s = g.network().script();
    // Changing the script does not start anything by itself; it takes effect at the start call
    // that the hint causes.
    s.init = backends::adsim::AdInitMode::Now;
    g.network().SetScript(s);
    std::vector<bool> got;
    g.Hint(got);
    g.host.Frame();
    ASSERT_TRUE(g.network().Initialized());
    // Hidden before the first request is due, so the pending request has to be dropped, not merely
    // a visible banner removed.
    if (hide) Ads::IronSourceAdsManager::Instance->HideBannerAds();
    // 9.8 s stop just short of the request. One more second reaches 10.8 s, past 10 + 0.5 = 10.5
    // s, when the banner is loaded.
    g.host.Seconds(9.8f);
    EXPECT_FALSE(g.network().BannerShown()) << "not before 10 s";
    g.host.Seconds(1);  // the request at 10 s, loaded 0.5 s later
    EXPECT_EQ(g.network().BannerShown(), !hide);
    // The game's own strip behind the banner has to agree with the network: active with a banner,
    // inactive once hidden.
    engine::Node* strip = g.game->context().parts.Get<app::AdsParts>().banner;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->activeSelf(), !hide);
  }
}

TEST(AdsBanner, LoadFailuresAreRetriedAfter2To64SecondsUntilHidden) {
  AdsGame g(AdsGame::Settings{{"banner", "no_fill"}, {"loadSeconds", "0"}});  // fails at once
  // With no loading time each failure comes straight after its request, so the gaps measured below
  // are the retry delays themselves.
  int loads = 0;
  g.network().SetObserver([&loads](const backends::adsim::AdNetworkEvent& e) {
    loads += e.call && e.name == "load_banner";
  });
  std::vector<float> at;
  int seen = loads;
  EXPECT_FALSE(g.network().BannerShown()) << "the first banner comes 10 s after start-up";
  // Eight requests take about 10 + 2 + 4 + 8 + 16 + 32 + 64 + 64 = 200 s, so the limit of 400 s is
  // reached only if the retries stop, and then ends the loop.
  while (at.size() < 8 && g.host.engine.time() < 400) {
    g.host.Frame();
    if (loads != seen) {
      seen = loads;
      at.push_back(g.host.engine.time());
    }
  }
  ASSERT_EQ(at.size(), 8u);
  // Eight moments give seven gaps. The delay doubles up to 64 s and then stays there, which is why
  // 64 appears twice.
  const float expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(at[i + 1] - at[i], expected[i], 0.1f) << i;
  Ads::IronSourceAdsManager::Instance->HideBannerAds();
  // More than twice the longest delay, so a retry that survived the hiding would have fired.
  g.host.Seconds(130);
  EXPECT_EQ(loads, seen) << "hidden: the pending retry is gone";
}

TEST(AdsSystem, ShowRvShowsWithoutToastOrMusicAndABackButtonRequestIsRefused) {
  AdsGame g;
  Ads::AdsGlobalSystem::Instance->ShowRv();
  g.host.Seconds(5);
  EXPECT_TRUE(g.toasts.empty());
  EXPECT_TRUE(g.music.empty());
  // Empty toast and music notes would also fit an ad that was not shown at all; this event proves
  // that it ran and earned its reward.
  EXPECT_TRUE(g.log.Contains(engine::LogLevel::Info, "event name rewarded_earn"));
  EXPECT_FALSE(Ads::AdsGlobalSystem::Instance->IsLoadAds(AdsType::REWARDED, true))
      << "back-button ads are off in the bundled record";
}

TEST(AdsBanner, ABannerRequestThroughTheHubCompletesTrueOnceRequested) {
  AdsGame g;
  g.host.Seconds(11);  // the banner is loaded
  std::vector<bool> got;
  // The start-up banner is already on screen, so the request meets one that is loaded. It still
  // gets one true answer, and the banner stays up.
  CustomSystem::SystemManager::ShowAds(AdsType::BANNER, g.Record(got), AdsPlacement::None);
  g.host.Seconds(2);
  EXPECT_EQ(got, std::vector<bool>{true});
  EXPECT_TRUE(g.network().BannerShown());
}

TEST(AdsStartUp, AnImpressionIsReportedWithItsRevenueAndNoLifetimeValue) {
  AdsGame g;
  std::vector<bool> got;
  g.Hint(got);
  g.host.Seconds(6);
  ASSERT_EQ(got, std::vector<bool>{true});
  const auto events = g.host.services.analytics.Events();
  auto it = std::find_if(events.begin(), events.end(),
                         [](const auto& e) { return e.name == "ad_impression"; });
  ASSERT_NE(it, events.end());
  std::map<std::string, engine::AnalyticsParameter> params;
  // Keyed by name, so the checks do not depend on the order of the parameters in the event.
  for (const auto& p : it->parameters) params.emplace(p.name, p);
  // Ends the test here when the parameter is missing; the at() below would throw instead.
  ASSERT_TRUE(params.count("ad_platform"));
  // The literal is wrapped in a parameter of its own so that both sides have the same value type;
  // the wrapper's empty name plays no part in the comparison.
  EXPECT_EQ(params.at("ad_platform").value,
            (engine::AnalyticsParameter{"", std::string("ironSource")}.value));
  EXPECT_EQ(params.at("currency").value,
            (engine::AnalyticsParameter{"", std::string("USD")}.value));
  EXPECT_EQ(params.at("value").value, (engine::AnalyticsParameter{"", 0.001}.value));
  EXPECT_EQ(params.at("ad_unit_name").value,
            (engine::AnalyticsParameter{"", std::string("rewarded_video")}.value));
}

// A readiness check can itself ask for a load. With no interstitial in stock both checks answer
// false, and the number of loads tells whether the time rule or the missing ad was the reason.
TEST(AdsInterstitial, InsideTheInitialGapNoInterstitialIsEvenLoaded) {
  AdsGame g(AdsGame::Settings{{"interstitial", "no_fill"}});  // the start-up's load failed
  int loads = 0;
  // Set after the game has started, so the failed load at start-up is not in the count.
  g.network().SetObserver([&loads](const backends::adsim::AdNetworkEvent& e) {
    loads += e.call && e.name == "load" && e.unit == "interstitial";
  });
  auto* core = Ads::IronSourceAdsManager::Instance;
  EXPECT_FALSE(core->IsLoadedAds(AdsType::INTERSTITIAL));
  EXPECT_EQ(loads, 0) << "the time rule answers first";
  g.host.Seconds(60);
  EXPECT_FALSE(core->IsLoadedAds(AdsType::INTERSTITIAL));
  EXPECT_EQ(loads, 1) << "past the gap: a load is asked";
}

// --- overlay and placeholder ------------------------------------------------------------------

struct Overlay : ::testing::Test {
  AdsGame g;
  // Initialised from g, so it has to stay declared after it: members are set up in the order of
  // their declaration.
  app::GameplayParts parts = g.game->context().parts.Get<app::GameplayParts>();
  // Turns a world position into the screen point that pointer input and ButtonAt work with; the
  // depth is dropped.
  engine::Vec2 Screen(engine::Vec3 w) {
    const engine::Vec3 s = parts.camera->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
};

TEST_F(Overlay, TheBreakCatchesEveryTouchAndLetsThemThroughAgain) {
  engine::Button* hint = parts.hud->hintButton;
  const engine::Vec2 at = Screen(hint->node().WorldPosition());
  // Shows first that this point does hit the button. Without that, the nullptr below could also
  // come from a wrong position.
  EXPECT_EQ(engine::PointerButtons::ButtonAt(g.host.engine, at), hint);
  AdsBreakManager::SetActive(true);
  EXPECT_TRUE(AdsBreakManager::catching());
  EXPECT_TRUE(g.host.engine.pointerCaptured());
  EXPECT_EQ(engine::PointerButtons::ButtonAt(g.host.engine, at), nullptr) << "swallowed";
  AdsBreakManager::SetActive(false);
  EXPECT_FALSE(g.host.engine.pointerCaptured());
  EXPECT_EQ(engine::PointerButtons::ButtonAt(g.host.engine, at), hint);
}

TEST_F(Overlay, AStrokeInProgressEndsWhenTheBreakComesAndSolvesNothing) {
  std::vector<engine::Vec3> points;
  for (const engine::Image* m : parts.board->currentPoints)
    points.push_back(m->node().WorldPosition());
  g.host.input.Down(Screen(points[0]));
  g.host.Frame();
  // One move per frame, so each point gets an update of its own. The path covers every point
  // without lifting, so treating the break as an ordinary finish could solve the level.
  for (const engine::Vec3& p : points) {
    g.host.input.Move(Screen(p));
    g.host.Frame();
  }
  AdsBreakManager::SetActive(true);
  g.host.Frame();
  EXPECT_FALSE(parts.draw->lineObject()->activeSelf()) << "ended as if released";
  // The finger lifts while the overlay still catches touches, so this late release must not
  // complete the stroke either.
  g.host.input.Up();
  g.host.Frame();
  AdsBreakManager::SetActive(false);
  g.host.Seconds(0.5f);
  // The default of 1 makes a level that was not saved yet read the same as the first level.
  EXPECT_EQ(g.host.prefs().GetInt("game_level", 1), 1) << "not solved";
  EXPECT_FALSE(parts.board->answerImage->node().activeSelf());
  for (const engine::Image* m : parts.board->currentPoints)
    EXPECT_TRUE(m->node().activeSelf()) << "every marker back";
}

TEST_F(Overlay, ThePlaceholderCallsTheLatestCallbackOnceOnClose) {
  int a = 0, b = 0;
  ASSERT_TRUE(DemoAd::ShowAd([&] { ++a; }));
  // The second call succeeds while the first is still showing and replaces its callback, so the
  // click raises b and leaves a at 0.
  ASSERT_TRUE(DemoAd::ShowAd([&] { ++b; }));
  AdsBreakManager::SetActive(true);
  engine::Button* close = DemoAd::CloseButton();
  const engine::Vec2 at = Screen(close->node().WorldPosition());
  EXPECT_EQ(engine::PointerButtons::ButtonAt(g.host.engine, at), close) << "above the break";
  EXPECT_TRUE(close->Click());
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(DemoAd::shown());
  EXPECT_TRUE(g.log.Contains(engine::LogLevel::Info, "DemoAd Hide"));
  DemoAd::ShowAd([&] { ++a; });
  // Taking the placeholder away is not a close: the callback passed just above is dropped and a
  // stays 0.
  DemoAd::HideAd();
  EXPECT_EQ(a, 0) << "hiding calls nothing";
  EXPECT_FALSE(close->Click()) << "a hidden placeholder takes no click";
  AdsBreakManager::SetActive(false);
}

// Uses the placeholder's own close button, so the path from the click through the network's report
// to the requester is covered.
TEST_F(Overlay, ARewardedPlaceholderCountsDownAndAnEarlyCloseEarnsNothing) {
  g.Script("rewardedShow", "player");
  g.Script("openSeconds", 5);
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "watched to the end" : "closed early");
    std::vector<bool> got;
    g.Hint(got);
    g.host.Seconds(1.2f);
    ASSERT_TRUE(DemoAd::shown());
    // About 0.2 s of the ad have passed already. Another 2 s make 2.2 s, short of the 5 s needed;
    // another 5 s make 5.2 s, just enough.
    g.host.Seconds(wait ? 5.0f : 2.0f);
    DemoAd::CloseButton()->Click();
    // Longer than the grace of about 1 s, because the early close is answered false only when that
    // has run out.
    g.host.Seconds(1.5f);
    EXPECT_EQ(got, std::vector<bool>{wait});
    g.host.Seconds(1);
  }
}

// --- refusals ---------------------------------------------------------------------------------

TEST(AdsRefusals, AnAdsDataTextThatDoesNotDecodeKeepsTheCurrentRecord) {
  const auto remote = std::filesystem::temp_directory_path() / "ads_bad_remote.json";
  {
    std::ofstream out(remote);
    // The record is JSON text inside a JSON string. The file itself parses; the inner record fails
    // because initialGapTime is a word instead of a number.
    out << R"({"ads_data": "{\"initialGapTime\": \"soon\"}"})";
  }
  AdsGame g(AdsGame::Settings{}, [&](app::AppOptions& o) { o.remoteFile = remote; });
  EXPECT_TRUE(g.log.Contains(engine::LogLevel::Error, "initialGapTime"));
  ASSERT_NE(Ads::IronSourceAdsManager::Instance, nullptr);
  EXPECT_TRUE(Ads::IronSourceAdsManager::Instance->isInitialized) << "initialised all the same";
  // Still the bundled value: the failed decode leaves the record in use as it was.
  EXPECT_EQ(Ads::IronSourceAdsManager::Instance->adsData->initialGapTime, 60.0f);
  std::filesystem::remove(remote);
}

// Each row takes away one thing the request needs. The answer must still come, once and false,
// with an error in the log that names what is missing.
TEST(AdsRefusals, AMissingSettingManagerToastOrPlaceholderRefusesWithAnError) {
  struct Case {
    const char* missing;
    const char* error;
  };
  for (const Case c : {Case{"toast", "no ToastMessage"}, Case{"settings", "no SettingManager"},
                       Case{"placeholder", "DemoAd: no placeholder ad"}}) {
    SCOPED_TRACE(c.missing);
    AdsGame g;
    const std::string missing = c.missing;
    // In the other rows the current toast is put in place of itself, which changes nothing. The
    // replacement lasts until the end of the row.
    engine::ScopedInstance<ToastMessage> toast(missing == "toast" ? nullptr
                                                                  : ToastMessage::Instance);
    if (missing == "settings") SettingManager::Instance->node().Destroy();
    if (missing == "placeholder")
      g.game->context().parts.Get<app::AdsParts>().demoAd->node().Destroy();
    g.host.Frame();
    std::vector<bool> got;
    g.Hint(got);
    // Covers a refusal within the call as well as one that comes only after the break of about 1
    // s.
    g.host.Seconds(3);
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_TRUE(g.log.Contains(engine::LogLevel::Error, c.error));
    // Giving up on the request must not leave the game clock stopped.
    EXPECT_EQ(g.host.engine.timeScale(), 1.0f);
  }
}

}  // namespace
