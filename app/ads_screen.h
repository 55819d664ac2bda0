// The ad system's part of the permanent screen: the ad system, the pacing core and its three
// adapters (in the start-up order: the ad system, the core, the adapters), the banner strip,
// the ad-break overlay and the placeholder ad, and the view that shows the simulated network's
// ads through them. Overlays sort above every content screen: banner 50, break 100, placeholder
// 200.
#pragma once

#include <memory>
#include <string>

#include "ads/ads_data.h"
#include "engine/json_record.h"
#include "modules.h"

namespace engine {
class Node;
}  // namespace engine
namespace backends::adsim {
class SimulatedAdNetwork;
}  // namespace backends::adsim

namespace app {

// The scene data of the ad system (assets/ads.json).
struct AdsSceneData {
  std::string androidAppKey;
  bool isTestAds = false;
  std::string bannerPlacement = "DefaultBanner";
  std::string interstitialPlacement = "DefaultInterstitial";
  std::string rewardedPlacement = "DefaultRewardedVideo";
};
ONESTROKE_RECORD(AdsSceneData, androidAppKey, isTestAds, bannerPlacement, interstitialPlacement,
                 rewardedPlacement)

// Builds it all under `root`. `record` is the ad settings the ad system and the core share
// until the remote ones replace them; `network` (may be null) gets the view as its presenter.
AdsParts BuildAdsScreen(engine::Node& root, const AdsSceneData& scene,
                        std::shared_ptr<RemoteAdsData> record,
                        backends::adsim::SimulatedAdNetwork* network);

}  // namespace app
