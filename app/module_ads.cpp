// The advertising module: the ad system, the pacing core, its three adapters and the overlays
// on the permanent screen (built by ads_screen.cpp), and the script of the simulated ad network
// both hosts show their ads from.
//
// The network belongs to the host's service set (backends/adsim, owned by the headless and by
// the desktop set alike); this module only scripts it and gives it its presenter. On the
// desktop a player closes the ads: the interstitial's close button works after 2 s, the
// rewarded one counts 5 s down to its reward; headless runs (the bot, tests) follow the script
// (--ad-network, the ad_network command).
//
// Bot driver: the "ads" state, the ad_network and hub commands, the "ad_close" button and the
// ad_network events (docs/bot-protocol.md).
#include <memory>
#include <stdexcept>
#include <string>

#include "ads/ads_break_manager.h"
#include "ads/demo_ad.h"
#include "ads/iron_source_ads_manager.h"
#include "ads_screen.h"
#include "backends/adsim/simulated_ad_network.h"
#include "bot_driver.h"
#include "engine/engine.h"
#include "hub/system_manager.h"
#include "modules.h"
#include "remote/bundled_defaults.h"

namespace app {

namespace {

constexpr std::size_t kMaxSceneBytes = 64 * 1024;
constexpr double kDesktopRewardSeconds = 5, kDesktopCloseAfter = 2;

// The network's calls and reports as bot events, for as long as the driver's commands own it:
// once it is gone no report is on its way to the driver (SetObserver waits for one).
class NetworkEvents {
 public:
  NetworkEvents(backends::adsim::SimulatedAdNetwork& network, BotDriver& driver)
      : network_(network) {
    network_.SetObserver([d = &driver](const backends::adsim::AdNetworkEvent& e) {
      Json event{{"kind", "ad_network"}, {e.call ? "call" : "report", e.name}};
      if (!e.unit.empty()) event["unit"] = e.unit;
      d->Emit(std::move(event));
    });
  }
  ~NetworkEvents() { network_.SetObserver(nullptr); }
  NetworkEvents(const NetworkEvents&) = delete;
  NetworkEvents& operator=(const NetworkEvents&) = delete;

 private:
  backends::adsim::SimulatedAdNetwork& network_;
};

struct AdsModuleState {
  AdsSceneData scene;
  std::shared_ptr<RemoteAdsData> bundled;
  backends::adsim::SimulatedAdNetwork* network = nullptr;  // the service set's; null without one
  BotDriver* driver = nullptr;
  int requests = 0;  // hub requests the bot raised
};

Json AdsState(const AdsModuleState& state, const AdsParts& parts) {
  const auto* core = parts.core;
  const auto* network = state.network;
  return Json{{"initialized", core && core->isInitialized},
              {"serviceStarts", network ? network->startCalls() : 0},
              {"fullScreenOpen", network && network->FullScreenOpen()},
              {"bannerShown", network && network->BannerShown()},
              {"breakOverlay", AdsBreakManager::catching()},
              {"demoAd", DemoAd::shown()}};
}

template <class E>
E ParseName(const Json& command, const char* field, E last) {
  const std::string name = BotDriver::String(command, field);
  for (int32_t v = 0; v <= static_cast<int32_t>(last); ++v)
    if (EnumName(static_cast<E>(v)) == name) return static_cast<E>(v);
  throw BotError("\"" + std::string(field) + "\": unknown name \"" + name + "\"");
}

void HubCommand(AdsModuleState& state, const Json& c, Json& reply) {
  const std::string raise = BotDriver::String(c, "raise");
  BotDriver* driver = state.driver;
  if (raise == "ShowAds") {
    const AdsType type = ParseName(c, "adsType", AdsType::REWARDED);
    if (type == AdsType::NONE) throw BotError("\"adsType\": \"NONE\" is not an ad unit");
    const AdsPlacement placement = c.contains("placement")
                                       ? ParseName(c, "placement", AdsPlacement::RemoveOneLetter)
                                       : AdsPlacement::None;
    const int k = ++state.requests;
    CustomSystem::SystemManager::ShowAds(
        type,
        [driver, k](bool b) {
          driver->Emit({{"kind", "hub"},
                        {"event", "completion"},
                        {"args", {{"request", k}, {"result", b}}}});
        },
        placement);
    reply["request"] = k;
  } else if (raise == "LevelEndAdsShow") {
    const double level = BotDriver::Number(c, "level", -2147483648.0, 2147483647.0);
    if (level != static_cast<double>(static_cast<int32_t>(level)))
      throw BotError("\"level\" must be a whole number");
    const int k = ++state.requests;
    CustomSystem::SystemManager::LevelEndAdsShow(static_cast<int32_t>(level), [driver, k](bool b) {
      driver->Emit(
          {{"kind", "hub"}, {"event", "completion"}, {"args", {{"request", k}, {"result", b}}}});
    });
    reply["request"] = k;
  }
}

}  // namespace

AppModule AdsModule() {
  auto state = std::make_shared<AdsModuleState>();
  AppModule module;
  module.name = "ads";

  module.configure = [state](AppContext& ctx) {
    const auto scenePath = ctx.options.assetsDir / "ads.json";
    engine::DecodeRecord(engine::ReadJsonFile(scenePath, {kMaxSceneBytes}), state->scene,
                         scenePath.string());
    state->bundled = std::make_shared<RemoteAdsData>(
        LoadBundledRecord<RemoteAdsData>(ctx.options.assetsDir, "ads_data"));

    state->network = ctx.adNetwork;
    if (!state->network) return;
    backends::adsim::AdNetworkScript script = state->network->script();
    if (ctx.windowed) {
      script.rewardedShow = backends::adsim::RewardedShowMode::Player;
      script.openSeconds = kDesktopRewardSeconds;
      script.interstitialWaitsForPlayer = true;
      script.interstitialCloseAfter = kDesktopCloseAfter;
    }
    for (const auto& [key, text] : ctx.options.adNetwork)
      backends::adsim::ApplyAdNetworkSetting(script, key,
                                             backends::adsim::AdNetworkOptionValue(text));
    if (!ctx.adsShown) script.bannerFill = script.interstitialFill = script.rewardedFill = false;
    state->network->SetScript(script);
  };

  module.buildSystem = [state](AppContext& ctx, engine::Node& root) {
    ctx.parts.Of<AdsParts>().Keep(
        *root.screen(), BuildAdsScreen(root, state->scene, state->bundled, state->network));
  };

  module.installBot = [state](AppContext& ctx, BotDriver& driver) {
    state->driver = &driver;
    std::shared_ptr<NetworkEvents> events;
    if (ctx.adNetwork) events = std::make_shared<NetworkEvents>(*ctx.adNetwork, driver);
    driver.AddState("ads", [state, ads = ctx.parts.Of<AdsParts>()] {
      return AdsState(*state, ads.get());
    });
    driver.AddButton("ad_close", [] { return DemoAd::CloseButton(); });
    driver.AddCommand("ad_network", [state, events](const Json& c, Json&) {
      if (!state->network) throw BotError("no ad network in this run");
      backends::adsim::AdNetworkScript script = state->network->script();
      for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "cmd") continue;
        try {
          backends::adsim::ApplyAdNetworkSetting(script, it.key(),
                                                 nlohmann::json::parse(it.value().dump()));
        } catch (const std::invalid_argument& e) {
          throw BotError(e.what());
        }
      }
      state->network->SetScript(script);
    });
    for (const char* name : {"ShowAds", "LevelEndAdsShow"})
      driver.AddHubRaise(name, [state](const Json& c, Json& reply) { HubCommand(*state, c, reply); });
  };
  return module;
}

}  // namespace app
