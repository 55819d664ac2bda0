// The advertising module: the ad system, the pacing core and its three adapters on the
// permanent screen (in the start-up order: the ad system, the core, the adapters), the ad-break
// overlay, the placeholder ad and the banner strip; and the simulated ad network both hosts show
// their ads from.
//
// The network lives in the back end of its own (backends/adsim), so the desktop and the
// headless compositions share one simulation. This module makes it, keeps its delays on the
// host's real-time scheduler and binds it into the engine's service set in place of the host's
// own ad service. Its presenter is AdNetworkView, which shows full-screen ads through DemoAd and
// the banner as a strip along the bottom edge. On the desktop a player closes the ads: the
// interstitial's close button works after 2 s, the rewarded one counts 5 s down to its reward;
// headless runs (the bot, tests) follow the script (--ad-network, the ad_network command).
//
// Bot driver: the "ads" state, the ad_network and hub commands, the "ad_close" button and the
// ad_network events (docs/bot-protocol.md).
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "ads/ads_break_manager.h"
#include "ads/ads_data.h"
#include "ads/ads_global_system.h"
#include "ads/demo_ad.h"
#include "ads/iron_source_adapters.h"
#include "ads/iron_source_ads_manager.h"
#include "backends/adsim/simulated_ad_network.h"
#include "backends/headless/services.h"
#include "bot_driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "hub/system_manager.h"
#include "modules.h"
#include "remote/bundled_defaults.h"

namespace app {

namespace {

constexpr std::size_t kMaxSceneBytes = 64 * 1024;
constexpr int kBannerOrder = 50, kBreakOrder = 100, kDemoAdOrder = 200;
constexpr double kDesktopRewardSeconds = 5, kDesktopCloseAfter = 2;

struct AdsSceneData {
  std::string androidAppKey;
  bool isTestAds = false;
  std::string bannerPlacement = "DefaultBanner";
  std::string interstitialPlacement = "DefaultInterstitial";
  std::string rewardedPlacement = "DefaultRewardedVideo";
};
ONESTROKE_RECORD(AdsSceneData, androidAppKey, isTestAds, bannerPlacement, interstitialPlacement,
                 rewardedPlacement)

// The network's delays on the host's real-time scheduler, with every other scripted service.
class SchedulerClock : public engine::AdNetworkClock {
 public:
  explicit SchedulerClock(engine::HeadlessScheduler& scheduler) : scheduler_(scheduler) {}
  double Now() const override { return scheduler_.Now(); }
  void After(double seconds, std::function<void()> step) override {
    scheduler_.After(seconds, std::move(step));
  }

 private:
  engine::HeadlessScheduler& scheduler_;
};

// The desktop's clock for the network: stepped once per frame, in the frame's update step.
// No frame has to run for it until its next step is due: a delayed call on the real clock
// (which a sleeping host wakes for) stands at that time, and a new step asks for a frame,
// which places the call again.
class AdClockPump : public engine::Component {
 public:
  explicit AdClockPump(engine::SteppedAdClock& clock) : clock_(clock) {
    SetUpdateEveryFrame(false);
  }
  void Awake() override {
    clock_.SetOnScheduled([this] { engine().RequestFrame(); });
    Schedule();
  }
  void OnDestroy() override { clock_.SetOnScheduled(nullptr); }
  void Update() override {
    clock_.Advance(engine().clock().realDeltaTime);
    Schedule();
  }

 private:
  // The call may end a hair before the step is due (its time is a float): the frame it ends
  // in works, so the next one runs and places it again.
  void Schedule() {
    const double due = clock_.SecondsUntilDue();
    const bool standing = engine().tweens().IsTweening(this);
    if (!std::isfinite(due)) {
      if (standing) engine().tweens().Kill(this);
      return;
    }
    const double at = engine().clock().realTime + due;
    if (standing && std::abs(at - wakeAt_) < 1e-6) return;
    engine().tweens().Kill(this);
    wakeAt_ = at;
    engine().tweens().DelayedCall(
        this, static_cast<float>(due), [] {}, /*ignoreTimeScale=*/true);
  }

  engine::SteppedAdClock& clock_;
  double wakeAt_ = 0;  // real time of the delayed call that stands
};

struct AdsModuleState {
  AdsSceneData scene;
  std::shared_ptr<RemoteAdsData> bundled;
  std::unique_ptr<engine::AdNetworkClock> clock;
  engine::SteppedAdClock* stepped = nullptr;  // the desktop's; null on the headless host
  std::unique_ptr<engine::SimulatedAdNetwork> network;
  BotDriver* driver = nullptr;
  int requests = 0;  // hub requests the bot raised
};

// Shows the network's ads: full-screen ones through DemoAd, the banner as the strip under it.
class AdNetworkView : public engine::Component, public engine::AdPresenter {
 public:
  AdNetworkView(engine::SimulatedAdNetwork& network, engine::Node& banner)
      : network_(network), banner_(banner) {}
  void Awake() override {
    banner_.SetActive(false);
    network_.SetPresenter(this);
  }
  void OnDestroy() override { network_.SetPresenter(nullptr); }

  bool ShowFullScreen(const engine::FullScreenAd& ad, std::function<void()> closed) override {
    DemoAdContent content;
    content.title = ad.title;
    content.countdownSeconds = static_cast<float>(ad.countdownSeconds);
    content.closeAfterSeconds = static_cast<float>(ad.closeAfterSeconds);
    return DemoAd::ShowAd(std::move(closed), content);
  }
  void HideFullScreen() override { DemoAd::HideAd(); }
  void SetBannerShown(bool shown) override { banner_.SetActive(shown); }

 private:
  engine::SimulatedAdNetwork& network_;
  engine::Node& banner_;
};

engine::Node& Panel(engine::Node& parent, const char* name, engine::Vec3 at, engine::Vec2 size,
                    engine::Color color) {
  engine::Node& node = parent.CreateChild(name);
  node.SetLocalPosition(at);
  node.SetSize(size);
  node.AddComponent<engine::Image>().color = color;
  return node;
}

engine::Text& Label(engine::Node& parent, const char* name, engine::Vec3 at, float size,
                    const char* text) {
  engine::Node& node = parent.CreateChild(name);
  node.SetLocalPosition(at);
  node.SetSize({8, size * 1.6f});
  auto& label = node.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = size;
  label.color = {1, 1, 1, 1};
  return label;
}

engine::UIGroup& Group(engine::Node& node, int order, bool shown) {
  auto& group = node.AddComponent<engine::UIGroup>();
  group.sortingOrder = order;
  group.alpha = shown ? 1 : 0;
  group.blocksRaycasts = shown;
  group.interactable = shown;
  return group;
}

AdsParts BuildAds(AdsModuleState& state, engine::Node& root) {
  engine::Node& ads = root.CreateChild("Ads");
  if (state.stepped) ads.AddComponent<AdClockPump>(*state.stepped);
  auto& system = ads.AddComponent<Ads::AdsCustomSystem>();
  auto& core = ads.AddComponent<Ads::IronSourceAdsManager>();
  auto& banner = ads.AddComponent<Ads::IronSourceBanner>();
  auto& interstitial = ads.AddComponent<Ads::IronSourceInterstitial>();
  auto& rewarded = ads.AddComponent<Ads::IronSourceRewarded>();
  banner.placementName = state.scene.bannerPlacement;
  interstitial.placementName = state.scene.interstitialPlacement;
  rewarded.placementName = state.scene.rewardedPlacement;
  core.isTestAds = state.scene.isTestAds;
  core.Settings.AndroidAppKey = state.scene.androidAppKey;
  core.BannerAds = &banner;
  core.InterstitialAds = &interstitial;
  core.RewardedAds = &rewarded;
  // One record, shared: the scene's settings until the remote ones replace them.
  core.adsData = state.bundled;
  system.adsData = state.bundled;
  system.AdsManager = &core;
  system.OnAdsShowToggle = [](bool active) { AdsBreakManager::SetActive(active); };

  engine::Node& strip = Panel(root, "DemoBanner", {0, -7.5f, 0}, {9, 1}, {0.98f, 0.84f, 0.3f, 1});
  Group(strip, kBannerOrder, true).blocksRaycasts = false;
  Label(strip, "Text", {}, 0.45f, "Demo banner").color = {0.2f, 0.15f, 0.05f, 1};
  if (state.network) ads.AddComponent<AdNetworkView>(*state.network, strip);

  engine::Node& overlay = Panel(root, "AdsBreak", {}, {20, 20}, {0, 0, 0, 0.55f});
  auto& breaks = overlay.AddComponent<AdsBreakManager>();
  breaks.SetBlockCanvas(&Group(overlay, kBreakOrder, false));

  engine::Node& panel = Panel(root, "DemoAd", {}, {20, 20}, {0.13f, 0.15f, 0.22f, 1});
  engine::UIGroup& group = Group(panel, kDemoAdOrder, false);
  engine::Text& title = Label(panel, "Title", {0, 3, 0}, 0.7f, "Demo ad");
  engine::Text& countdown = Label(panel, "Countdown", {0, 1, 0}, 0.5f, "");
  Label(panel, "Note", {0, -1, 0}, 0.35f, "A placeholder in place of a real ad");
  engine::Node& close = Panel(panel, "Close", {0, -4, 0}, {3, 1.2f}, {0.85f, 0.3f, 0.3f, 1});
  Label(close, "Text", {}, 0.5f, "Close");
  // The last child, so it goes before the button whose clicks it listens to.
  auto& demo = panel.CreateChild("Controller").AddComponent<DemoAd>();
  demo.canvasGroup = &group;
  demo.titleText = &title;
  demo.countdownText = &countdown;
  demo.closeButton = &close.AddComponent<engine::Button>();
  return {&system, &core, &breaks, &demo, &strip};
}

Json AdsState(const AdsModuleState& state, const AdsParts& parts) {
  const auto* core = parts.core;
  const auto* network = state.network.get();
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

    engine::AdNetworkScript script;
    if (ctx.windowed) {
      script.rewardedShow = engine::RewardedShowMode::Player;
      script.openSeconds = kDesktopRewardSeconds;
      script.interstitialWaitsForPlayer = true;
      script.interstitialCloseAfter = kDesktopCloseAfter;
    }
    for (const auto& [key, text] : ctx.options.adNetwork)
      engine::ApplyAdNetworkSetting(script, key, engine::AdNetworkOptionValue(text));
    if (!ctx.adsShown) script.bannerFill = script.interstitialFill = script.rewardedFill = false;
    // Headless runs keep the network on the scripted services' clock, so every scripted answer
    // falls due on one timeline; the desktop steps a clock of the network's own.
    if (ctx.headless) {
      state->clock = std::make_unique<SchedulerClock>(ctx.headless->scheduler);
    } else {
      auto stepped = std::make_unique<engine::SteppedAdClock>();
      state->stepped = stepped.get();
      state->clock = std::move(stepped);
    }
    state->network = std::make_unique<engine::SimulatedAdNetwork>(*state->clock, script);
    if (state->driver) {
      BotDriver* d = state->driver;
      state->network->SetObserver([d](const engine::AdNetworkEvent& e) {
        Json event{{"kind", "ad_network"}, {e.call ? "call" : "report", e.name}};
        if (!e.unit.empty()) event["unit"] = e.unit;
        d->Emit(std::move(event));
      });
    }
    engine::Services services = ctx.engine().services();
    services.ads = state->network.get();
    ctx.engine().SetServices(services);
    if (ctx.headless) ctx.headless->secondAnalytics.SetAdSource(state->network.get());
  };

  module.buildSystem = [state](AppContext& ctx, engine::Node& root) {
    ctx.parts.Of<AdsParts>().Keep(*root.screen(), BuildAds(*state, root));
  };

  module.installBot = [state](AppContext& ctx, BotDriver& driver) {
    state->driver = &driver;
    driver.AddState("ads", [state, ads = ctx.parts.Of<AdsParts>()] {
      return AdsState(*state, ads.get());
    });
    driver.AddButton("ad_close", [] { return DemoAd::CloseButton(); });
    driver.AddCommand("ad_network", [state](const Json& c, Json&) {
      if (!state->network) throw BotError("no ad network in this run");
      engine::AdNetworkScript script = state->network->script();
      for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "cmd") continue;
        try {
          engine::ApplyAdNetworkSetting(script, it.key(), nlohmann::json::parse(it.value().dump()));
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
