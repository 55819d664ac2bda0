// The desktop as app/desktop_game.cpp composes it, on SDL's dummy drivers: one service set,
// the desktop one, bound into the host's core with the SDL mixer in it; the save data in the
// data directory across runs; the editor's composition keeping nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "backends/desktop/desktop_services.h"
#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_test_util.h"
#include "desktop_game.h"
#include "engine/log.h"
#include "game_app.h"
#include "save_data.h"

namespace {

app::DesktopSetup DummySetup() {
  app::DesktopSetup setup;
  setup.window.assetsDir = sdltest::AssetsDir();
  setup.window.decodeOnWorker = false;
  return setup;
}

TEST(DesktopComposition, OneServiceSetWithTheMixerInItAndTheSaveDataAcrossRuns) {
  sdltest::DummyVideo video;
  desktoptest::TempDir dir;
  app::DesktopSetup setup = DummySetup();
  setup.dataDir = dir.path() / "data" / "onestroke";
  {
    app::DesktopComposition desktop = app::ComposeDesktop(setup);
    backends::sdl::DesktopHost& host = *desktop.host;
    ASSERT_NE(desktop.services, nullptr);
    EXPECT_EQ(host.core().serviceSet(), desktop.services);
    ASSERT_NE(host.audio(), nullptr) << "the dummy audio driver opens";

    const engine::Services bound = host.engine().services();
    const engine::Services own = desktop.services->services();
    EXPECT_EQ(bound.audio, static_cast<engine::AudioSystem*>(host.audio()));
    EXPECT_EQ(own.audio, bound.audio) << "the mixer is bound into the set itself";
    const void* const pairs[][2] = {
        {bound.haptics, own.haptics},
        {bound.device, own.device},
        {bound.android, own.android},
        {bound.http, &desktop.services->http()},
        {bound.urlOpener, &desktop.services->urlOpener()},
        {bound.images, desktop.images.get()},  // the icon loader, not the set's stand-in
        {bound.notifications, &desktop.services->notifications()},
        {bound.remoteConfig, &desktop.services->remoteConfig()},
        {bound.analyticsPlatform, &desktop.services->analyticsPlatform()},
        {bound.analytics, &desktop.services->analytics()},
        {bound.push, own.push},
        {bound.secondAnalytics, &desktop.services->secondAnalytics()},
        {bound.ads, &desktop.services->ads()},
        {bound.store, &desktop.services->appStore()},
    };
    for (const auto& pair : pairs) {
      EXPECT_NE(pair[0], nullptr);
      EXPECT_EQ(pair[0], pair[1]);
    }

    ASSERT_NE(desktop.icons, nullptr);
    EXPECT_EQ(desktop.icons->options().dir, setup.dataDir / "cache" / "icons");
    EXPECT_TRUE(std::filesystem::is_directory(setup.dataDir / "cache" / "icons"));

    host.engine().prefs().SetInt("game_level", 4);
    ASSERT_TRUE(host.Step(1.0f / 60));
  }
  for (const char* file : {"prefs.db", "events.db"})
    EXPECT_TRUE(std::filesystem::exists(setup.dataDir / file)) << file;
  app::DesktopComposition again = app::ComposeDesktop(setup);
  EXPECT_EQ(again.host->engine().prefs().GetInt("game_level", 1), 4);
}

// The whole game on the composed desktop: it starts at the lobby, frames run, and closing
// the window ends the run in order (the services' workers stop before the components go).
TEST(DesktopComposition, TheGameRunsOnItWithoutADeviceAndWithoutADataDirectory) {
  sdltest::DummyVideo video;
  app::DesktopSetup setup = DummySetup();
  setup.window.audio = false;  // the set's silent stand-in plays the cues
  app::DesktopComposition desktop = app::ComposeDesktop(setup);
  backends::sdl::DesktopHost& host = *desktop.host;
  EXPECT_EQ(desktop.services->eventStore(), nullptr);
  ASSERT_NE(host.engine().services().audio, nullptr);

  app::AppOptions options;
  options.assetsDir = sdltest::AssetsDir();
  app::GameApp game(host.core(), options);
  EXPECT_EQ(game.context().headless, nullptr);
  game.context().adNetwork = &desktop.services->ads();  // as RunDesktopGame composes it
  game.context().startSceneOverride.clear();
  game.Configure();
  game.Start();
  for (int i = 0; i < 60 * 20 && !game.context().ready(); ++i) ASSERT_TRUE(host.Step(1.0f / 60));
  EXPECT_TRUE(game.context().ready()) << "the lobby came up";
  EXPECT_TRUE(host.engine().screens().IsLoaded("Lobby"));
  // Once it has settled, nothing in the composed game (the permanent screen's components, the
  // services, the lobby) keeps frames running at the frame rate. Steps here take far less
  // than a frame of real time, and the lobby's fades run on the real clock, so each step is
  // followed by the frame's worth of real time that the window would have waited.
  double idle = 0;
  for (int i = 0; i < 60 * 10 && idle < 1.0 / 30; ++i) {
    ASSERT_TRUE(host.Step(1.0f / 60));
    idle = host.core().IdleSeconds(1.0 / 30);
    if (idle < 1.0 / 30) std::this_thread::sleep_for(std::chrono::microseconds(16'667));
  }
  EXPECT_GE(idle, 1.0 / 30) << "the settled lobby still asks for a frame every 1/60 s";
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(host.Step(1.0f / 60));
}

// The composition opens the preferences store on a worker while the window opens: the game
// reads and writes that store, and a store that cannot be opened stops the composition with
// the error opening it on this thread gives.
TEST(DesktopCompositionThreaded, ThePreferencesOpenedOnAWorkerAreTheGamesAndTheirFaultIsThrown) {
  sdltest::DummyVideo video;
  desktoptest::TempDir dir;
  app::DesktopSetup setup = DummySetup();
  setup.dataDir = dir.path() / "data";
  for (int run = 1; run <= 2; ++run) {
    app::DesktopComposition desktop = app::ComposeDesktop(setup);
    EXPECT_EQ(desktop.host->engine().prefs().GetInt("runs", 0), run - 1);
    desktop.host->engine().prefs().SetInt("runs", run);
  }
  std::filesystem::remove_all(setup.dataDir);
  std::filesystem::create_directories(setup.dataDir);
  std::ofstream(setup.dataDir / "prefs.db") << "not a database, and long enough to be read as one";
  std::string expected;
  try {
    app::OpenPreferences(setup.dataDir);
  } catch (const std::runtime_error& e) {
    expected = e.what();
  }
  ASSERT_NE(expected.find("prefs.db"), std::string::npos) << expected;
  try {
    app::ComposeDesktop(setup);
    ADD_FAILURE() << "composed on a damaged store";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), expected);
  }
}

}  // namespace
