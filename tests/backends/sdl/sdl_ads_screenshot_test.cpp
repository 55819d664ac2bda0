// The desktop's ads, drawn by the desktop renderer into a surface: the banner strip along the
// bottom edge once the network has served a banner, and the rewarded placeholder over the game
// with its countdown, the close button on top of the ad break and the game hidden beneath.
#include <gtest/gtest.h>

#include "ads/demo_ad.h"
#include "app_options.h"
#include "backends/headless/headless_host.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/sdl/sdl_test_util.h"
#include "engine/camera.h"
#include "engine/ui.h"
#include "game_app.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "hub/system_manager.h"

namespace {

using sdltest::Near;
using sdltest::Rgb;

const Rgb kStrip{250, 214, 77};     // the banner strip
const Rgb kPanel{33, 38, 56};       // the placeholder's background
const Rgb kClose{217, 77, 77};      // its close button
const Rgb kHintFace{244, 166, 42};  // the Hint button

TEST(SdlAdsScreenshot, TheBannerStripAndTheRewardedPlaceholderOverTheGame) {
  sdltest::DummyVideo video;
  sdltest::Canvas canvas(540, 960);
  backends::sdl::SdlRendererOptions o;
  o.pictureDir = sdltest::AssetsDir() / "ui";
  o.labels = backends::sdl::ReadPictureLabels(o.pictureDir / "labels.json");
  o.decodeOnWorker = false;
  backends::sdl::SdlSceneRenderer renderer(canvas.renderer(), o);
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  options.assetsDir = sdltest::AssetsDir();
  app::GameApp game(host, options);
  game.context().windowed = true;  // the desktop's ads: a player closes them
  game.Configure();
  game.Start();
  ASSERT_TRUE(game.RunUntilReady());
  host.engine.SetRenderer(&renderer);
  const app::GameplayParts parts = game.context().parts.Get<app::GameplayParts>();
  auto at = [&](engine::Vec2 w) { return canvas.AtWorld(*parts.camera, w); };

  host.Seconds(12);  // the banner 10 s after the network's start-up
  canvas.Save(sdltest::ScreenshotDir() / "ads_banner.png");
  EXPECT_TRUE(Near(at({-4, -7.5f}), kStrip, 8)) << "the strip " << at({-4, -7.5f});
  EXPECT_TRUE(Near(at({4, -7.5f}), kStrip, 8));
  EXPECT_LT(canvas.Count(200, 915, 340, 945, kStrip, 8), 140 * 30) << "its text";
  EXPECT_TRUE(Near(at({-2.4f, -6}), kHintFace, 8)) << "Hint stays clear of it";

  parts.hud->hintButton->Click();
  host.Seconds(2);  // the break, then the ad
  canvas.Save(sdltest::ScreenshotDir() / "ads_rewarded_placeholder.png");
  ASSERT_TRUE(DemoAd::shown());
  EXPECT_TRUE(Near(at({-3.5f, 5}), kPanel, 8)) << "the game is covered " << at({-3.5f, 5});
  EXPECT_TRUE(Near(at({-1.2f, -4}), kClose, 8)) << "the close button " << at({-1.2f, -4});
  EXPECT_GT(canvas.Count(150, 400, 390, 440, Rgb{255, 255, 255}, 60), 100) << "the countdown";

  host.Seconds(5);
  DemoAd::CloseButton()->Click();  // after the countdown: the reward
  host.Seconds(1);
  canvas.Save(sdltest::ScreenshotDir() / "ads_after.png");
  EXPECT_FALSE(DemoAd::shown());
  EXPECT_FALSE(Near(at({-3.5f, 5}), kPanel, 8)) << "the game again";
  EXPECT_FALSE(parts.hud->hintButton->node().activeSelf()) << "the hint was granted";
}

}  // namespace
