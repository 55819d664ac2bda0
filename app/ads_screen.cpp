/*
 * Builds the ad nodes of the permanent screen under one root and wires their components together
 * with raw pointers. BuildAdsScreen puts the ad system, the core and the adapters on one node,
 * then adds the strip, the break overlay and the placeholder panel, and returns pointers to parts
 * that belong to the node tree. With a simulated network, a view component registers as its
 * presenter and passes its calls on to DemoAd and the strip.
 */
#include "ads_screen.h"

#include <functional>

#include "ads/ads_break_manager.h"
#include "ads/ads_global_system.h"
#include "ads/demo_ad.h"
#include "ads/iron_source_adapters.h"
#include "ads/iron_source_ads_manager.h"
#include "backends/adsim/simulated_ad_network.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace app {

namespace {

constexpr int kBannerOrder = 50, kBreakOrder = 100, kDemoAdOrder = 200;

// Shows the network's ads: full-screen ones through DemoAd, the banner as the strip under it.
class AdNetworkView : public engine::Component, public backends::adsim::AdPresenter {
 public:
  // Both are kept by reference: the network must still exist when OnDestroy runs, and the strip
  // for as long as the network may call in.
  AdNetworkView(backends::adsim::SimulatedAdNetwork& network, engine::Node& banner)
      : network_(network), banner_(banner) {}
  void Awake() override {
    // BuildAdsScreen leaves the strip switched on, so it is hidden here until the network asks for
    // a banner. With no network there is no view to do this.
    banner_.SetActive(false);
    network_.SetPresenter(this);
  }
  // Withdraws the view, so the network is not left calling a destroyed component.
  void OnDestroy() override { network_.SetPresenter(nullptr); }

  bool ShowFullScreen(const backends::adsim::FullScreenAd& ad,
                      std::function<void()> closed) override {
    DemoAdContent content;
    content.title = ad.title;
    content.countdownSeconds = static_cast<float>(ad.countdownSeconds);
    content.closeAfterSeconds = static_cast<float>(ad.closeAfterSeconds);
    // The callback is handed over whole and the view keeps no copy; the network gets ShowAd's own
    // answer as the result.
    return DemoAd::ShowAd(std::move(closed), content);
  }
  void HideFullScreen() override { DemoAd::HideAd(); }
  void SetBannerShown(bool shown) override { banner_.SetActive(shown); }

 private:
  backends::adsim::SimulatedAdNetwork& network_;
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
  // The box height follows the font: size 0.5 gives 0.8, while the width stays 8.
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
  // Hidden means transparent and closed to input while the node itself stays active.
  group.alpha = shown ? 1 : 0;
  group.blocksRaycasts = shown;
  group.interactable = shown;
  return group;
}

}  // namespace

AdsParts BuildAdsScreen(engine::Node& root, const AdsSceneData& scene,
                        std::shared_ptr<RemoteAdsData> record,
                        backends::adsim::SimulatedAdNetwork* network) {
  engine::Node& ads = root.CreateChild("Ads");
  auto& system = ads.AddComponent<Ads::AdsCustomSystem>();
  auto& core = ads.AddComponent<Ads::IronSourceAdsManager>();
  auto& banner = ads.AddComponent<Ads::IronSourceBanner>();
  auto& interstitial = ads.AddComponent<Ads::IronSourceInterstitial>();
  auto& rewarded = ads.AddComponent<Ads::IronSourceRewarded>();
  banner.placementName = scene.bannerPlacement;
  interstitial.placementName = scene.interstitialPlacement;
  rewarded.placementName = scene.rewardedPlacement;
  core.isTestAds = scene.isTestAds;
  core.Settings.AndroidAppKey = scene.androidAppKey;
  core.BannerAds = &banner;
  core.InterstitialAds = &interstitial;
  core.RewardedAds = &rewarded;
  // One record, shared: the scene's settings until the remote ones replace them.
  core.adsData = record;
  // Moved only after the core took its copy; the other way round the core would get a null
  // pointer.
  system.adsData = std::move(record);
  system.AdsManager = &core;
  // Captures nothing and calls a static function, so it holds no pointer to the break manager,
  // which is created further down.
  system.OnAdsShowToggle = [](bool active) { AdsBreakManager::SetActive(active); };

  engine::Node& strip = Panel(root, "DemoBanner", {0, -7.5f, 0}, {9, 1}, {0.98f, 0.84f, 0.3f, 1});
  // Group turns raycast blocking on for whatever is shown; the strip turns it off again so that it
  // does not swallow presses.
  Group(strip, kBannerOrder, true).blocksRaycasts = false;
  Label(strip, "Text", {}, 0.45f, "Demo banner").color = {0.2f, 0.15f, 0.05f, 1};
  // Must follow the strip's creation, since the view keeps a reference to it.
  if (network) ads.AddComponent<AdNetworkView>(*network, strip);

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

}  // namespace app
