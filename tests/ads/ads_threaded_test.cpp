// The ad network reporting on its own thread, as real networks do: every unit and impression
// report arrives off the main thread; the adapters bring the work to the main thread, and only
// the rewarded availability flag is written there. Run under ThreadSanitizer (names *Threaded*).
#include <gtest/gtest.h>

#include "ads/ads_break_manager.h"
#include "ads/ads_fixture.h"
#include "ads/demo_ad.h"
#include "ads/iron_source_ads_manager.h"

namespace {

using adstest::AdsGame;

// Frames until `done` holds; the reports of the network's thread land within a few frames.
template <class Done>
bool RunUntil(AdsGame& g, Done done, int frames = 1200) {
  for (int i = 0; i < frames && !done(); ++i) g.host.Frame();
  return done();
}

TEST(AdsThreaded, HintsAndLevelEndAdsCompleteOnceWithTheNetworkOnItsThread) {
  AdsGame g(
      AdsGame::Settings{{"thread", "worker"}, {"openSeconds", "0.5"}, {"loadSeconds", "0.1"}});
  ASSERT_TRUE(RunUntil(g, [] {
    auto* core = Ads::IronSourceAdsManager::Instance;
    return core && core->RewardedAds && core->RewardedAds->isAdsLoaded;
  }));
  const char* modes[] = {"watched", "closed_early", "late_reward", "show_fails",
                         "opens_then_fails"};
  const bool expected[] = {true, false, true, false, false};
  for (int round = 0; round < 3; ++round) {
    for (int m = 0; m < 5; ++m) {
      SCOPED_TRACE(std::string(modes[m]) + " round " + std::to_string(round));
      auto s = g.network().script();
      backends::adsim::ApplyAdNetworkSetting(s, "rewardedShow", modes[m]);
      g.network().SetScript(s);
      ASSERT_TRUE(RunUntil(g, [] {
        auto* core = Ads::IronSourceAdsManager::Instance;
        return core->RewardedAds->isAdsLoaded.load() && !core->fullScreenOpen();
      }));
      std::vector<bool> got;
      g.Hint(got);
      ASSERT_TRUE(RunUntil(g, [&] { return !got.empty(); }));
      g.host.Seconds(2);  // anything late would come now
      EXPECT_EQ(got, std::vector<bool>{expected[m]});
      EXPECT_EQ(g.host.engine.timeScale(), 1.0f);
      EXPECT_FALSE(AdsBreakManager::catching());
    }
  }
  g.host.Seconds(60);
  std::vector<bool> level;
  g.LevelEnd(3, level);
  ASSERT_TRUE(RunUntil(g, [&] { return !level.empty(); }));
  EXPECT_EQ(level, std::vector<bool>{true});
  int impressions = 0;
  for (const auto& line : g.log.Lines()) impressions += line.text == "event name ad_impression";
  EXPECT_EQ(impressions, 13) << "one per opened ad: 4 opening modes x 3 rounds, and the level end";
}

TEST(AdsThreaded, TheGameCanGoWhileReportsAreOnTheirWay) {
  for (int i = 0; i < 5; ++i) {
    AdsGame g(AdsGame::Settings{{"thread", "worker"}, {"openSeconds", "0.1"}});
    std::vector<bool> got;
    g.Hint(got);
    g.host.Seconds(1.1f + 0.02f * i);  // the game goes down around the ad's open and close
  }
}

}  // namespace
