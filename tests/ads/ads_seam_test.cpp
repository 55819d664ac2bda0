// The ad system by itself: the hub, the ad system, the pacing core and the adapters on a bare
// headless host with its simulated ad network, and nothing else of the game (a bare toast and
// settings manager stand in the scene, as the ad system needs them). The Hint's way back, from
// the network's report to the requester's completion, on either of the network's threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ads/ads_global_system.h"
#include "ads/iron_source_adapters.h"
#include "ads/iron_source_ads_manager.h"
#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "engine/scoped_instance.h"
#include "engine/worker.h"
#include "hub/system_manager.h"
#include "settings/setting_manager.h"
#include "ui/toast_message.h"

namespace {

struct AdsAlone {
  explicit AdsAlone(bool worker) {
    backends::adsim::AdNetworkScript script;
    script.worker = worker;
    host.services.ads.SetScript(script);
    host.engine.screens().Register("System", [](engine::Screen& screen) {
      engine::Node& root = screen.CreateRoot("System");
      root.CreateChild("Toast").AddComponent<ToastMessage>();
      root.CreateChild("Settings").AddComponent<SettingManager>();
      engine::Node& ads = root.CreateChild("Ads");
      auto& system = ads.AddComponent<Ads::AdsCustomSystem>();
      auto& core = ads.AddComponent<Ads::IronSourceAdsManager>();
      core.BannerAds = &ads.AddComponent<Ads::IronSourceBanner>();
      core.InterstitialAds = &ads.AddComponent<Ads::IronSourceInterstitial>();
      core.RewardedAds = &ads.AddComponent<Ads::IronSourceRewarded>();
      system.AdsManager = &core;
    });
    host.engine.screens().LoadNow("System");
    host.Frame();
    Ads::AdsGlobalSystem::Instance->IsLoadAds(AdsType::REWARDED, false);  // starts the network
    for (int i = 0; i < 120 && !Ads::IronSourceAdsManager::Instance->RewardedAds->isAdsLoaded; ++i)
      host.Frame();
  }
  void Hint() {
    CustomSystem::SystemManager::ShowAds(
        AdsType::REWARDED,
        [this](bool b) {
          answers.push_back(b);
          onMain.push_back(std::this_thread::get_id() == main);
          order.push_back("completion");
        },
        AdsPlacement::ShoHint);
  }

  engine::LogCapture log;
  backends::headless::HeadlessHost host;
  const std::thread::id main = std::this_thread::get_id();
  std::vector<bool> answers, onMain;
  std::vector<std::string> order;
  engine::Connection reports_{
      CustomSystem::SystemManager::OnLogEvent,
      CustomSystem::SystemManager::LogEventListener::From(
          [this](const std::string& name, const ParamMap&) { order.push_back(name); })};
};

TEST(AdsAlone, TheHintsAnswerComesOnceOnTheMainThreadWhicheverThreadTheNetworkReportsOn) {
  for (const bool worker : {false, true}) {
    if (worker && !engine::Worker::ThreadsAvailable()) continue;  // no threads in this build
    SCOPED_TRACE(worker ? "reports on the network's thread" : "reports on the main thread");
    AdsAlone ads(worker);
    ASSERT_TRUE(Ads::IronSourceAdsManager::Instance->isInitialized);
    ads.Hint();
    EXPECT_TRUE(ads.answers.empty()) << "the break comes first";
    for (int i = 0; i < 60 * 8 && ads.answers.empty(); ++i) ads.host.Frame();
    ads.host.Seconds(3);  // anything late would come now
    EXPECT_EQ(ads.answers, std::vector<bool>{true});
    EXPECT_EQ(ads.onMain, std::vector<bool>{true});
    // The requester hears first, then the hub reports the shown ad.
    EXPECT_EQ(ads.order, (std::vector<std::string>{"completion", "ad_rewarded_shohint"}));
    EXPECT_EQ(ads.host.engine.timeScale(), 1.0f);
  }
}

TEST(AdsAlone, WithoutAToastInTheSceneTheRequestIsRefusedAtOnce) {
  AdsAlone ads(false);
  {
    engine::ScopedInstance<ToastMessage> none(nullptr);
    ads.Hint();
    EXPECT_EQ(ads.answers, std::vector<bool>{false});
    EXPECT_TRUE(ads.log.Contains(engine::LogLevel::Error, "no ToastMessage"));
  }
  ASSERT_NE(ToastMessage::Instance, nullptr) << "the scene's toast is back";
  ads.Hint();
  ads.host.Seconds(8);
  EXPECT_EQ(ads.answers, (std::vector<bool>{false, true}));
}

}  // namespace
