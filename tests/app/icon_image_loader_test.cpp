// The desktop's image loader end to end: a real loopback server, the icon cache on disk and
// the renderer's decoder process. A promotion icon is decoded off the main thread, and one that
// cannot be decoded leaves the cache, its error naming the address.
#include "icon_image_loader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/http_module/curl_http.h"
#include "backends/desktop/test_http_server.h"
#include "backends/sdl/hostile_pictures.h"
#include "backends/sdl/sdl_test_util.h"
#include "engine/log.h"

namespace {

class ThreadedIconImageLoaderTest : public ::testing::Test {
 protected:
  ThreadedIconImageLoaderTest() {
    options.dir = dir.path() / "icons";
    cache = std::make_unique<backends::desktop::IconCache>(http, dispatcher, options);
    loader = std::make_unique<app::IconImageLoader>(*cache, renderer);
  }

  // Drives the main thread's two sources of answers until `task` ends.
  template <class T>
  bool Drive(const engine::Task<T>& task) {
    for (int i = 0; i < 2000 && !task.IsCompleted(); ++i) {
      dispatcher.Drain();
      renderer.WaitForPictures();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return task.IsCompleted();
  }

  static std::string ErrorOf(const engine::Task<engine::ImageHandle>& task) {
    try {
      task.Result();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  std::string Png(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    const auto file = dir.path() / "icon.png";
    EXPECT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  desktoptest::TempDir dir;
  engine::Dispatcher dispatcher;
  backends::desktop::CurlHttpClient http{dispatcher};
  testhttp::TestHttpServer server;
  sdltest::Canvas canvas{64, 64};
  backends::sdl::SdlSceneRenderer renderer{canvas.renderer(), {}};
  backends::desktop::IconCacheOptions options;
  std::unique_ptr<backends::desktop::IconCache> cache;
  std::unique_ptr<app::IconImageLoader> loader;
};

TEST_F(ThreadedIconImageLoaderTest, AnIconThatCannotBeDecodedLeavesTheCacheNamingItsAddress) {
  // A PNG whose header passes every check, cut before its pixels.
  const std::string whole = Png(40, 30);
  server.Route("/ok.png", testhttp::Ok(whole));
  server.Route("/cut.png", testhttp::Ok(whole.substr(0, 70)));
  engine::ImageLoadOptions useCache;
  useCache.useCache = true;

  auto ok = loader->Load(server.Url("/ok.png"), useCache);
  ASSERT_TRUE(Drive(ok));
  ASSERT_EQ(ErrorOf(ok), "");
  EXPECT_EQ(ok.Result().width, 40);
  EXPECT_TRUE(renderer.HasPicture(ok.Result().pictureId));

  engine::LogCapture log;
  auto cut = loader->Load(server.Url("/cut.png"), useCache);
  EXPECT_FALSE(cut.IsCompleted()) << "decoded on the calling thread";
  ASSERT_TRUE(Drive(cut));
  const std::string error = ErrorOf(cut);
  EXPECT_NE(error.find("picture '" + server.Url("/cut.png") + "': cannot be decoded"),
            std::string::npos)
      << error;
  EXPECT_EQ(error.find("icon_"), std::string::npos) << error;
  cache->Flush();
  EXPECT_FALSE(std::filesystem::exists(cache->PathFor(server.Url("/cut.png"))))
      << "kept, to fail again at every start";
  EXPECT_TRUE(std::filesystem::exists(cache->PathFor(server.Url("/ok.png"))));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "picture \"" + server.Url("/cut.png") + "\" cannot be decoded"));
  // Asked again, it is downloaded again, not read from a file that cannot work.
  auto again = loader->Load(server.Url("/cut.png"), useCache);
  ASSERT_TRUE(Drive(again));
  EXPECT_EQ(server.Count("/cut.png"), 2u);
}

// The icon that froze the window: a progressive JPEG of 21,600 refinement scans (just under
// the icons' byte cap of 256 KiB) is refused from its header, before anything decodes it, and
// nothing of it is kept.
TEST_F(ThreadedIconImageLoaderTest, AJpegOfManyScansIsRefusedBeforeDecoding) {
  server.Route("/slow.jpg", testhttp::Ok(sdltest::ProgressiveJpeg(1024, 21600)));
  engine::ImageLoadOptions useCache;
  useCache.useCache = true;
  auto slow = loader->Load(server.Url("/slow.jpg"), useCache);
  ASSERT_TRUE(Drive(slow));
  const std::string error = ErrorOf(slow);
  EXPECT_NE(error.find("JPEG of 21602 scans is refused"), std::string::npos) << error;
  EXPECT_NE(error.find(server.Url("/slow.jpg")), std::string::npos) << error;
  cache->Flush();
  EXPECT_FALSE(std::filesystem::exists(cache->PathFor(server.Url("/slow.jpg"))));
}

}  // namespace
