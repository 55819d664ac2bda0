// The promotion panel as the desktop composes it, drawn by the desktop renderer into a surface:
// icons downloaded over libcurl from a loopback server into the icon cache, decoded by the
// renderer, the panel over the lobby with its tiles in order and its Close button.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/http_module/curl_http.h"
#include "backends/desktop/icon_cache.h"
#include "backends/desktop/test_http_server.h"
#include "backends/headless/headless_host.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/sdl/sdl_test_util.h"
#include "crosspromo/cross_game.h"
#include "crosspromo/cross_games.h"
#include "crosspromo/cross_promo_manager.h"
#include "engine/camera.h"
#include "game_app.h"
#include "hub/system_manager.h"
#include "icon_image_loader.h"
#include "lobby_screen.h"

namespace {

namespace fs = std::filesystem;
using sdltest::Near;
using sdltest::Rgb;

std::string Png(const fs::path& dir, const char* name, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  const fs::path file = dir / name;
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

fs::path AssetsWith(const fs::path& dir, const CrossPromo::CrossGames& record) {
  fs::create_directories(dir / "remote");
  const fs::path assets = ONESTROKE_ASSETS_DIR;
  // A copy: the assets are read only from inside their folder, links out of it are refused.
  fs::copy(assets, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(dir / "remote" / "cross_promo.json") << engine::RecordToText(record);
  return dir;
}

TEST(PromoScreenshot, IconsFromTheCacheInTilesOverTheLobby) {
  sdltest::DummyVideo video;
  desktoptest::TempDir dir;
  testhttp::TestHttpServer server;
  server.Route("/red.png", testhttp::Ok(Png(dir.path(), "red.png", 230, 40, 40)));
  server.Route("/blue.png", testhttp::Ok(Png(dir.path(), "blue.png", 40, 80, 230)));
  server.Route("/huge.png", testhttp::Ok(std::string(600 * 1024, 'x')));
  CrossPromo::CrossGames record;
  record.isActive = true;
  record.crossGameData = {{"Red", "https://store.example/red", server.Url("/red.png")},
                          {"Blue", "https://store.example/blue", server.Url("/blue.png")},
                          {"Huge", "https://store.example/huge", server.Url("/huge.png")}};

  sdltest::Canvas canvas(540, 960);
  backends::sdl::SdlRendererOptions drawing;
  drawing.pictureDir = sdltest::AssetsDir() / "ui";
  drawing.decodeOnWorker = false;
  backends::sdl::SdlSceneRenderer renderer(canvas.renderer(), drawing);
  backends::headless::HeadlessHost host;
  backends::desktop::CurlHttpClient http(host.engine.dispatcher());
  backends::desktop::IconCacheOptions cacheOptions;
  cacheOptions.dir = dir.path() / "cache" / "icons";
  backends::desktop::IconCache cache(http, host.engine.dispatcher(), cacheOptions);
  app::IconImageLoader images(cache, renderer);
  engine::Services services = host.engine.services();
  services.http = &http;
  services.images = &images;
  host.core().Bind(host.services, services);
  host.engine.SetRenderer(&renderer);

  app::AppOptions options;
  options.assetsDir = AssetsWith(dir.path() / "assets", record);
  {
    app::GameApp game(host, options);
    game.context().startSceneOverride.clear();  // as the desktop starts: at the lobby
    game.Configure();
    game.Start();
    ASSERT_TRUE(game.RunUntilReady());
    auto* panel = CrossPromo::CrossPromoManager::Instance;
    ASSERT_NE(panel, nullptr);
    const auto tiles = panel->Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    const auto start = std::chrono::steady_clock::now();
    while ((!tiles[0]->iconLoaded() || !tiles[1]->iconLoaded()) &&
           desktoptest::SecondsSince(start) < 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      host.Frame();
    }
    ASSERT_TRUE(tiles[0]->iconLoaded());
    ASSERT_TRUE(tiles[1]->iconLoaded());
    CustomSystem::SystemManager::CrossPromo(true);
    host.Seconds(2.5f);  // the panel's fade and the icons' 2 s fade-in
    canvas.Save(sdltest::ScreenshotDir() / "promo_panel.png");

    auto* camera = host.engine.screens()
                       .Find(app::kLobbyScreen)
                       ->Find("Camera")
                       ->GetComponent<engine::Camera>();
    auto at = [&](float x, float y) { return canvas.AtWorld(*camera, {x, y}); };
    // Tiles from the top in record order: 1.9 units apart around the holder at y = 1.
    EXPECT_TRUE(Near(at(-2.6f, 2.9f), Rgb{230, 40, 40}, 10)) << at(-2.6f, 2.9f);
    EXPECT_TRUE(Near(at(-2.6f, 1.0f), Rgb{40, 80, 230}, 10)) << at(-2.6f, 1.0f);
    EXPECT_FALSE(tiles[2]->iconLoaded()) << "an icon over the byte cap is refused";
    EXPECT_TRUE(Near(at(0, -6), sdltest::ToRgb({0.85f, 0.33f, 0.31f, 1}), 8)) << at(0, -6);
    // The lobby's Play (green) lies under the panel's backdrop.
    EXPECT_FALSE(Near(at(-1.6f, 1.5f), Rgb{63, 174, 90}, 40)) << at(-1.6f, 1.5f);
  }
  cache.Flush();  // the downloads are stored on the cache's disk thread
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(cacheOptions.dir))
    names.push_back(e.path().filename());
  ASSERT_EQ(names.size(), 2u);
  for (const auto& name : names) EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{16}")));
}

}  // namespace
