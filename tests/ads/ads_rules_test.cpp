// The pacing core's rules by themselves: the level rule, the device gate and the gaps at exact
// equality, on the headless host with the bundled scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads/ads_fixture.h"
#include "ads/ads_global_system.h"
#include "ads/iron_source_ads_manager.h"
#include "util/memory_check.h"

namespace {

using Ads::AdsCustomSystem;

// The expected values follow one rule: the level is at least activeLevel, and level - 1 is a
// multiple of the rate, whose sign does not matter. With rate 3 and active 4, levels 4 and 7
// qualify (3 and 6), 5 does not (4), and 1 is too low. Rate 0 leaves only level 1. The int32
// limits are there because level - 1 and the negated rate would overflow in 32 bits.
TEST(AdsLevelRule, QualifyingLevelsForAnyStoredLevel) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t rate, active, level;
    bool qualifies;
  };
  const Case cases[] = {
      {1, 1, 1, true},        {1, 1, 57, true},       {3, 4, 4, true},     {3, 4, 7, true},
      {3, 4, 5, false},       {3, 4, 6, false},       {3, 4, 8, false},    {3, 4, 1, false},
      {2, 0, 1, true},        {2, 0, 3, true},        {2, 0, 4, false},    {0, 0, 1, true},
      {0, 1, 1, true},        {0, 0, 2, false},       {-3, 1, 4, true},    {-3, 1, 5, false},
      {-1, kMin, kMin, true}, {1, kMin, kMin, true},  {2, 0, kMin, false}, {0, kMin, kMin, false},
      {kMin, 0, kMax, false}, {kMax, 0, kMax, false}, {kMax, 0, 1, true},  {1, 3, kMax, true},
      {3, kMin, -2, true},    {1, 3, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rate " + std::to_string(c.rate) + " active " + std::to_string(c.active) +
                 " level " + std::to_string(c.level));
    InterstitialAdData rule;
    rule.intervalRate = c.rate;
    rule.activeLevel = c.active;
    EXPECT_EQ(AdsCustomSystem::LevelQualifies(c.level, rule), c.qualifies);
  }
}

TEST(AdsDeviceGate, MemoryAndTheVersionDenyList) {
  adstest::AdsGame g;
  // The gate reads these simulated values: 2048 MB and API level 30 are what the cases are
  // measured against.
  g.host.services.device.SetPlatform(engine::RuntimePlatform::Android);
  g.host.services.device.SetTotalRamMegabytes(2048);
  g.host.services.android.SetStaticIntField("android.os.Build$VERSION", "SDK_INT", 30);
  struct Case {
    bool ramCheck;
    int32_t ramSize;
    bool versionCheck;
    std::vector<int32_t> versions;
    bool passes;
  };
  // Memory must exceed ramSize, so 2047 passes and 2048 does not; a version fails when 30 is in
  // the list, and an empty list denies nothing. A check that is off ignores its value, and with
  // both on, one failure is enough.
  const Case cases[] = {
      {false, 0, false, {}, true},        {true, 2047, false, {}, true},
      {true, 2048, false, {}, false},     {false, 0, true, {}, true},
      {false, 0, true, {29, 31}, true},   {false, 0, true, {30}, false},
      {false, 0, true, {29, 30}, false},  {false, 0, false, {30}, true},
      {true, 1000, true, {28, 29}, true}, {true, 4096, true, {28}, false},
  };
  auto* core = Ads::IronSourceAdsManager::Instance;
  ASSERT_NE(core, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ramCheck << " " << c.ramSize << " " << c.versionCheck
                                      << " " << c.versions.size());
    AdsSystemConfig config;
    config.ramSizeCheck = c.ramCheck;
    config.ramSize = c.ramSize;
    config.androidVersionCheck = c.versionCheck;
    config.androidVersions = c.versions;
    EXPECT_EQ(core->CheckAds(config), c.passes);
  }
}

TEST(AdsGaps, EachGapIsStrictAndOnlyTheLastSuccessCounts) {
  adstest::AdsGame g;
  // With an interstitial loaded, the readiness check answers the time rule alone.
  auto* core = Ads::IronSourceAdsManager::Instance;
  auto available = [core] { return core->IsLoadedAds(AdsType::INTERSTITIAL); };
  ASSERT_TRUE(core->InterstitialAds->isAdsLoaded);
  // A reference to the live configuration: each change below takes effect at the next readiness
  // check.
  auto& data = *core->adsData;
  const float now = g.host.engine.time();
  data.interstitialGapTime = data.rewardInterstitialGapTime = 0;
  // The initial gap against the start.
  data.initialGapTime = now - core->startTime;
  EXPECT_FALSE(available()) << "equal is not past";
  // The next float below the elapsed time, the smallest step that turns "equal" into "past". No
  // frames run between reading `now` and the checks, so the comparison is exact.
  data.initialGapTime = std::nextafter(now - core->startTime, 0.0f);
  EXPECT_TRUE(available());
  data.initialGapTime = 0;

  // An interstitial, then a rewarded ad: the rewarded gap alone governs.
  data.interstitialGapTime = 1000;
  data.rewardInterstitialGapTime = 5;
  std::vector<bool> got;
  g.host.Seconds(60);
  g.LevelEnd(3, got);
  g.host.Seconds(5);
  ASSERT_EQ(got, std::vector<bool>{true});
  EXPECT_FALSE(available()) << "1000 s after an interstitial";
  g.Hint(got);
  g.host.Seconds(5);
  ASSERT_EQ(got, (std::vector<bool>{true, true}));
  // 9 s after the hint request the 5 s gap still holds, and at 10.5 s it is over, so it is counted
  // from the ad's success and not from the request.
  g.host.Seconds(4);
  EXPECT_FALSE(available()) << "inside the rewarded gap";
  g.host.Seconds(1.5f);
  EXPECT_TRUE(available()) << "the interstitial's 1000 s no longer count";
}

// NONE is accepted and does nothing visible, while a value outside the known kinds throws. The
// error is caught by hand because its text must name both the parameter and the value.
TEST(AdsCore, ALoadOfNoUnitIsAnOutOfRangeError) {
  adstest::AdsGame g;
  auto* core = Ads::IronSourceAdsManager::Instance;
  EXPECT_NO_THROW(core->Load(AdsType::NONE));
  try {
    core->Load(static_cast<AdsType>(9));
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("adsType"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find('9'), std::string::npos);
  }
}

}  // namespace
