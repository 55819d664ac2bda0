// The desktop host on SDL's dummy video driver: a real (invisible) window and renderer, events
// pushed through SDL's queue, frames stepped by hand.
#include "backends/sdl/desktop_host.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_test_util.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/ui.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Records the app lifecycle as its handlers see it, and the frames' real deltas.
class LifecycleProbe : public engine::Component {
 public:
  std::vector<std::string>* notes = nullptr;
  std::vector<float>* deltas = nullptr;
  int sleepMillisecondsOnce = 0;
  void Update() override {
    if (deltas) deltas->push_back(engine().deltaTime());
    if (sleepMillisecondsOnce > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(sleepMillisecondsOnce));
      sleepMillisecondsOnce = 0;
    }
  }
  void OnApplicationPause(bool paused) override {
    notes->push_back(paused ? "pause" : "resume");
  }
  void OnApplicationQuit() override { notes->push_back("quit"); }
};

// Draws the pointer's path into a polyline, a point per frame, the way the stroke's line does.
class Trail : public engine::Component {
 public:
  engine::Camera* camera = nullptr;
  engine::Polyline* line = nullptr;
  void Update() override {
    const auto& p = engine().input().pointer;
    if (!p.held) return;
    const Vec3 w = camera->ScreenToWorldPoint({p.position.x, p.position.y, 0});
    line->SetPositionCount(line->positionCount() + 1);
    line->SetPosition(line->positionCount() - 1, w);
  }
};

class DesktopHostTest : public ::testing::Test {
 protected:
  static backends::sdl::DesktopHostOptions Options() {
    backends::sdl::DesktopHostOptions o;
    o.assetsDir = sdltest::AssetsDir();
    o.decodeOnWorker = false;
    return o;
  }
  explicit DesktopHostTest(backends::sdl::DesktopHostOptions options = Options()) : host(options) {
    host.engine().screens().Register("Scene", [this](engine::Screen& s) {
      camera = &s.CreateRoot("Camera").AddComponent<engine::Camera>(8);
      auto& probe = s.CreateRoot("Probe").AddComponent<LifecycleProbe>();
      probe.notes = &notes;
      probe.deltas = &deltas;
      this->probe = &probe;
    });
    host.engine().screens().LoadNow("Scene");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(host.window());
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(host.window());
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = SDL_GetWindowID(host.window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // The window's pixel at window coordinates (the window is as large as the display).
  sdltest::Rgb Pixel(int x, int y) {
    Uint8 px[4] = {};
    SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(host.renderer(), &one, SDL_PIXELFORMAT_RGBA32, px, 4);
    return {px[0], px[1], px[2]};
  }

  sdltest::DummyVideo video;
  backends::sdl::DesktopHost host;
  engine::Camera* camera = nullptr;
  LifecycleProbe* probe = nullptr;
  std::vector<std::string> notes;
  std::vector<float> deltas;
};

TEST_F(DesktopHostTest, FocusAndMinimisingPauseTheAppClosingQuitsIt) {
  const float dt = 1.0f / 60;
  ASSERT_TRUE(host.Step(dt));
  const auto frames = host.engine().frameCount();
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(host.Step(dt));
  EXPECT_TRUE(host.engine().paused());
  ASSERT_TRUE(host.Step(dt));
  EXPECT_EQ(host.engine().frameCount(), frames) << "no frames run while paused";
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(host.Step(dt));
  EXPECT_FALSE(host.engine().paused());
  EXPECT_EQ(host.engine().frameCount(), frames + 1);
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);  // a second pause is no news to the components
  ASSERT_TRUE(host.Step(dt));
  Window(SDL_WINDOWEVENT_RESTORED);
  ASSERT_TRUE(host.Step(dt));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(host.Step(dt));
  EXPECT_TRUE(host.quit());
  EXPECT_FALSE(host.Step(dt));
  EXPECT_EQ(notes, (std::vector<std::string>{"pause", "resume", "pause", "resume", "quit"}));
}

TEST_F(DesktopHostTest, CtrlQQuitsAndRunEndsWhenTheGameQuits) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(host.window());
  key.key.keysym.sym = SDLK_q;
  key.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&key);
  EXPECT_EQ(host.Run(), 0);
  EXPECT_EQ(notes, (std::vector<std::string>{"quit"}));
}

TEST_F(DesktopHostTest, AStallDoesNotFastForwardTheGame) {
  // Frames run paced by Run; one stalls for 300 ms; the game then quits by itself.
  probe->sleepMillisecondsOnce = 300;
  host.engine().screens().Find("Scene")->CreateRoot("Quitter");
  struct Quitter : engine::Component {
    int frames = 0;
    void Update() override {
      if (++frames == 5) engine().Quit();
    }
  };
  host.engine().screens().Find("Scene")->Find("Quitter")->AddComponent<Quitter>();
  EXPECT_EQ(host.Run(), 0);
  ASSERT_GE(deltas.size(), 3u);
  for (float d : deltas) EXPECT_LE(d, backends::sdl::DesktopHost::kMaxFrameDelta);
  EXPECT_EQ(deltas[1], backends::sdl::DesktopHost::kMaxFrameDelta) << "the frame after the stall";
}

TEST_F(DesktopHostTest, TheNewestPointerPositionIsDrawnInTheFrameItArrived) {
  engine::Screen& scene = *host.engine().screens().Find("Scene");
  auto& line = scene.CreateRoot("Line").AddComponent<engine::Polyline>();
  line.width = 0.3f;
  line.color = {1, 0, 0, 1};
  auto& trail = scene.CreateRoot("Trail").AddComponent<Trail>();
  trail.camera = camera;
  trail.line = &line;
  ASSERT_TRUE(host.Step(1.0f / 60));

  Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  ASSERT_TRUE(host.Step(1.0f / 60));
  EXPECT_EQ(Pixel(100, 200), (sdltest::Rgb{255, 0, 0}));
  for (int x : {200, 300, 400}) {
    Mouse(SDL_MOUSEMOTION, x, 200 + x / 2);
    ASSERT_TRUE(host.Step(1.0f / 60));
    EXPECT_EQ(Pixel(x, 200 + x / 2), (sdltest::Rgb{255, 0, 0})) << "at " << x;
  }
}

TEST_F(DesktopHostTest, AButtonClicksWhenPressedAndReleasedOnIt) {
  engine::Node& node = host.engine().screens().Find("Scene")->CreateRoot("Next");
  node.SetLocalPosition({0, -6, 0});  // window pixels 180..360 x 804..876
  node.SetSize({3, 1.2f});
  node.AddComponent<engine::Image>().sprite = {"button_next", 3, 1.2f};
  int clicks = 0;
  node.AddComponent<engine::Button>().onClick.Subscribe([&clicks] { ++clicks; });
  const struct {
    Vec2 down, up;
    int clicks;
  } cases[] = {
      {{270, 840}, {270, 840}, 1},  // a tap
      {{190, 810}, {350, 870}, 1},  // a press that moves but stays on it
      {{270, 840}, {270, 700}, 0},  // slid off
      {{270, 700}, {270, 840}, 0},  // slid on
      {{170, 840}, {170, 840}, 0},  // beside it
  };
  for (const auto& c : cases) {
    clicks = 0;
    Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.down.x), static_cast<int>(c.down.y));
    ASSERT_TRUE(host.Step(1.0f / 60));
    Mouse(SDL_MOUSEBUTTONUP, static_cast<int>(c.up.x), static_cast<int>(c.up.y));
    ASSERT_TRUE(host.Step(1.0f / 60));
    EXPECT_EQ(clicks, c.clicks) << c.down.x << "," << c.down.y << " -> " << c.up.x << "," << c.up.y;
  }
}

TEST(DesktopHostStart, WithoutASoundCardTheHostOpensNoMixerAndSaysSo) {
  sdltest::DummyVideo video;
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  engine::LogCapture log;
  backends::sdl::DesktopHostOptions o;
  o.assetsDir = sdltest::AssetsDir();
  backends::sdl::DesktopHost host(o);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(host.audioDevice());
  EXPECT_EQ(host.audio(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "sounds are not played"));
  EXPECT_EQ(host.engine().services().audio, nullptr) << "services come from the bound set only";
}

// The desktop game opens its preferences store on a worker while the host makes its window:
// the window is shown only once the store is in hand, the core keeps that store, and a store
// that cannot be opened is thrown from the host with no window ever shown.
TEST(DesktopHostThreaded, TheWindowIsShownOnceTheStoreIsOpenAndNeverWhenItCannotBe) {
  sdltest::DummyVideo video;
  static std::atomic<int> shown{0};
  auto watch = [](void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SHOWN) ++shown;
    return 0;
  };
  SDL_AddEventWatch(watch, nullptr);
  backends::sdl::DesktopHostOptions o;
  o.assetsDir = sdltest::AssetsDir();
  {
    std::promise<std::unique_ptr<engine::Preferences>> store;
    int shownBeforeTheStore = -1;
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shownBeforeTheStore = shown;
      auto prefs = std::make_unique<engine::MemoryPreferences>();
      prefs->SetInt("game_level", 7);
      store.set_value(std::move(prefs));
    });
    backends::sdl::DesktopHost host(o, store.get_future());
    opener.join();
    EXPECT_EQ(shownBeforeTheStore, 0) << "the window waited for the store";
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(SDL_GetWindowFlags(host.window()) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(host.engine().prefs().GetInt("game_level", 1), 7);
  }
  shown = 0;
  std::promise<std::unique_ptr<engine::Preferences>> broken;
  std::thread opener([&] {
    broken.set_exception(std::make_exception_ptr(
        std::runtime_error("preferences file \"prefs.db\" cannot be opened: not a database")));
  });
  try {
    backends::sdl::DesktopHost host(o, broken.get_future());
    ADD_FAILURE() << "a host without its store";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "preferences file \"prefs.db\" cannot be opened: not a database");
  }
  opener.join();
  EXPECT_EQ(shown, 0) << "no window was shown";
  SDL_DelEventWatch(watch, nullptr);
}

// The host drives its core: the bound set moves on before each engine frame, by the frame's
// real delta, and never while the app is paused.
TEST(DesktopHostStart, EachFrameAdvancesTheBoundServiceSetFirst) {
  sdltest::DummyVideo video;
  struct CountingSet : engine::ServiceSet {
    std::vector<std::string>* order = nullptr;
    float advanced = 0;
    engine::Services services() override { return {}; }
    void Advance(float realDelta) override {
      advanced += realDelta;
      order->push_back("advance");
    }
  };
  struct FrameProbe : engine::Component {
    std::vector<std::string>* order = nullptr;
    void Update() override { order->push_back("update"); }
  };
  std::vector<std::string> order;
  CountingSet set;  // a borrowed set outlives the host
  set.order = &order;
  backends::sdl::DesktopHostOptions o;
  o.assetsDir = sdltest::AssetsDir();
  o.audio = false;
  backends::sdl::DesktopHost host(o, std::make_unique<engine::MemoryPreferences>());
  host.core().Bind(set);
  host.engine().screens().Register("Scene", [&](engine::Screen& s) {
    s.CreateRoot("Probe").AddComponent<FrameProbe>().order = &order;
  });
  host.engine().screens().LoadNow("Scene");
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ASSERT_TRUE(host.Step(0.25f));
  ASSERT_TRUE(host.Step(0.25f));
  EXPECT_EQ(order, (std::vector<std::string>{"advance", "update", "advance", "update"}));
  EXPECT_FLOAT_EQ(set.advanced, 0.5f);
  host.engine().SetPaused(true);
  ASSERT_TRUE(host.Step(0.25f));
  EXPECT_FLOAT_EQ(set.advanced, 0.5f);
}

// A still screen: after the first frames nothing is due until a delayed call 0.6 s later, so
// the loop sleeps instead of running frames; the call still comes at its game time, because
// the frame after the sleep advances the clocks by all the time that passed. A step posted
// from another thread wakes the sleeping loop at once.
TEST_F(DesktopHostTest, AStillScreenSleepsUntilTheNextDueCallAndKeepsGameTime) {
  struct Still : engine::Component {
    Still() { SetUpdateEveryFrame(false); }
    void Update() override {}
  };
  engine::Screen& scene = *host.engine().screens().Find("Scene");
  probe->node().SetActive(false);  // its Update runs every frame
  auto& still = scene.CreateRoot("Still").AddComponent<Still>();
  scene.CreateRoot("Box").AddComponent<engine::Image>().color = {0, 1, 0, 1};
  double calledAt = -1;
  const auto start = std::chrono::steady_clock::now();
  double realAtCall = -1;
  still.Invoke("later", 0.6f, [&] {
    calledAt = host.engine().time();
    realAtCall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // From another thread, as a worker's answer comes: the loop wakes for it.
    std::thread([&] { host.engine().dispatcher().Post([&] { host.engine().Quit(); }); }).detach();
  });
  const std::uint64_t framesBefore = host.engine().frameCount();
  const std::uint64_t presentsBefore = host.presentedFrames();
  EXPECT_EQ(host.Run(), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(calledAt, 0.6);
  EXPECT_NEAR(calledAt, realAtCall, 0.1) << "game time keeps up with real time over the sleep";
  EXPECT_LT(seconds, realAtCall + 0.5) << "the posted step woke the loop";
  EXPECT_LT(host.engine().frameCount() - framesBefore, 12u)
      << "a frame every 1/60 s would have made about 36";
  EXPECT_LE(host.presentedFrames() - presentsBefore, 3u) << "the picture never changed";
}

// Ambient motion: while an endless pulse is all that moves, frames run and present at the
// ambient rate (2 a second here, to keep the test's timing coarse), each showing the pulse as
// it stands at that game time; a click does not wait for the next one: it runs a frame at
// once, drawn in that frame. Game time keeps up with real time throughout.
TEST(DesktopHostAmbient, AnEndlessPulseAloneRunsAtTheAmbientRateAndInputAtOnce) {
  sdltest::DummyVideo video;
  backends::sdl::DesktopHostOptions o;
  o.assetsDir = sdltest::AssetsDir();
  o.decodeOnWorker = false;
  o.audio = false;
  o.ambientFrameRate = 2;
  backends::sdl::DesktopHost host(o);
  struct Clicks : engine::Component {
    Clicks() { SetUpdateEveryFrame(false); }
    std::vector<double> seen;  // real seconds since the start, of frames that saw a press
    std::chrono::steady_clock::time_point start;
    void Update() override {
      if (engine().input().pointer.down)
        seen.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  };
  Clicks* clicks = nullptr;
  engine::Node* pulse = nullptr;
  host.engine().screens().Register("Scene", [&](engine::Screen& s) {
    s.CreateRoot("Camera").AddComponent<engine::Camera>(8);
    pulse = &s.CreateRoot("Next");
    pulse->SetSize({3, 1.2f});
    pulse->AddComponent<engine::Image>().color = {0, 1, 0, 1};
    clicks = &s.CreateRoot("Clicks").AddComponent<Clicks>();
  });
  host.engine().screens().LoadNow("Scene");
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  engine::TweenOptions pulsing;
  pulsing.loops = -1;
  pulsing.loopType = engine::LoopType::Yoyo;
  pulsing.ease = engine::Ease::Linear;
  engine::Scale(*pulse, 1.5f, 1, pulsing);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.Step(1.0f / 60));  // the start is work

  struct Sample {
    double time;
    float scale;
    bool drew;
  };
  std::vector<Sample> frames;
  host.engine().onFrameEnd = [&] {
    frames.push_back({host.engine().time(), pulse->localScale(), host.sceneRenderer().drew()});
  };
  double quitAt = -1, realAtQuit = -1;
  clicks->start = std::chrono::steady_clock::now();
  const double gameStart = host.engine().time();
  clicks->Invoke("quit", 2.2f, [&] {
    quitAt = host.engine().time() - gameStart;
    realAtQuit =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - clicks->start).count();
    host.engine().Quit();
  });
  // A click 1.1 s in, from another thread as the window system's events come.
  std::thread clicker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(host.window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 100;
    SDL_PushEvent(&e);
  });
  EXPECT_EQ(host.Run(), 0);
  clicker.join();

  EXPECT_GE(quitAt, 2.2);
  EXPECT_NEAR(quitAt, realAtQuit, 0.2) << "game time keeps up with real time";
  ASSERT_EQ(clicks->seen.size(), 1u);
  EXPECT_LT(clicks->seen[0], 1.1 + 0.3) << "the click ran a frame at once, not at the next tick";
  // About 2 a second for 2.2 s, with the click's frame, the one after it and the quit's: a
  // frame every 1/60 s would have made about 130.
  EXPECT_LE(frames.size(), 12u);
  EXPECT_GE(frames.size(), 4u);
  for (const Sample& f : frames) {
    const double t = std::fmod(f.time, 2.0);
    EXPECT_NEAR(f.scale, t < 1 ? 1 + 0.5 * t : 2 - 0.5 * t, 1e-3) << "at " << f.time;
    EXPECT_TRUE(f.drew) << "the pulse changed the picture at " << f.time;
  }
}

// The window's picture is drawn again after an expose even though nothing changed.
TEST_F(DesktopHostTest, APresentFollowsAChangeOrAnExposeOnly) {
  probe->node().SetActive(false);
  auto& box = host.engine().screens().Find("Scene")->CreateRoot("Box").AddComponent<engine::Image>();
  box.node().SetSize({2, 2});
  box.color = {0, 0, 1, 1};
  ASSERT_TRUE(host.Step(1.0f / 60));
  ASSERT_TRUE(host.Step(1.0f / 60));
  const auto presents = host.presentedFrames();
  ASSERT_TRUE(host.Step(1.0f / 60));
  EXPECT_EQ(host.presentedFrames(), presents) << "nothing changed";
  box.color = {1, 0, 0, 1};  // a field written directly is seen too
  ASSERT_TRUE(host.Step(1.0f / 60));
  EXPECT_EQ(host.presentedFrames(), presents + 1);
  EXPECT_EQ(Pixel(270, 480), (sdltest::Rgb{255, 0, 0}));
  Window(SDL_WINDOWEVENT_EXPOSED);
  ASSERT_TRUE(host.Step(1.0f / 60));
  EXPECT_EQ(host.presentedFrames(), presents + 2);
  ASSERT_TRUE(host.Step(1.0f / 60));
  EXPECT_EQ(host.presentedFrames(), presents + 2);
}

}  // namespace
