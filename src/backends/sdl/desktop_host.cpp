#include "backends/sdl/desktop_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

#include "backends/sdl/main_loop_wake.h"
#include "backends/sdl/sdl_audio.h"
#include "engine/log.h"

namespace backends::sdl {

std::uint32_t WakeEventType() {
  static const std::uint32_t type = [] {
    const Uint32 t = SDL_RegisterEvents(1);
    return t == static_cast<Uint32>(-1) ? 0u : t;
  }();
  return type;
}

void WakeMainLoop() {
  const std::uint32_t type = WakeEventType();
  if (type == 0) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

void SetDesktopAppId(const std::string& appId, const std::string& appName) {
  // SDL 2.26 reads the class from these variables when its video starts (X11: WM_CLASS, both
  // the instance and the class name; Wayland: xdg_toplevel's app id).
  ::setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
  SDL_SetHint(SDL_HINT_APP_NAME, appName.c_str());
}

bool DesktopDisplayAvailable(std::string* why) {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("SDL_VIDEODRIVER")) {
    if (why) *why = "DISPLAY and WAYLAND_DISPLAY are unset";
    return false;
  }
  // Started once for the process and left running: the window that follows opens on the same
  // connection instead of making a second one (tens of milliseconds on an X server).
  static const std::string error = [] {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? std::string()
                                                  : std::string("video cannot start: ") +
                                                        SDL_GetError();
  }();
  if (!error.empty() && why) *why = error;
  return error.empty();
}

namespace {

std::future<std::unique_ptr<engine::Preferences>> Ready(
    std::unique_ptr<engine::Preferences> prefs) {
  std::promise<std::unique_ptr<engine::Preferences>> promise;
  promise.set_value(std::move(prefs));
  return promise.get_future();
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostOptions options, std::unique_ptr<engine::Preferences> prefs)
    : DesktopHost(std::move(options), Ready(std::move(prefs))) {}

DesktopHost::DesktopHost(DesktopHostOptions options,
                         std::future<std::unique_ptr<engine::Preferences>> prefs)
    : options_(std::move(options)) {
  startCounter_ = SDL_GetPerformanceCounter();
  try {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("video cannot start: ") + SDL_GetError());
    videoStarted_ = true;
    // Hidden until the store is open: a store that cannot be opened ends the start before
    // any window is seen.
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.windowWidth,
                               options_.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
    if (!options_.softwareRenderer) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer_)
        engine::Log::Warning(std::string("no accelerated renderer (") + SDL_GetError() +
                             "); drawing in software");
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());

    if (options_.audio) {
      std::string error;
      audio_ = SdlAudioSystem::Open(&error);
      if (!audio_) engine::Log::Warning("audio: " + error + "; sounds are not played");
    }

    core_ = std::make_unique<engine::HostCore>(prefs.get());
    SDL_ShowWindow(window_);
    engine::Engine& e = core_->engine();

    SdlRendererOptions drawing;
    drawing.pictureDir = options_.assetsDir / "ui";
    drawing.fontFile = options_.fontFile;
    drawing.decodeOnWorker = options_.decodeOnWorker;
    drawing.redrawEveryFrame = options_.redrawEveryFrame;
    const auto labels = drawing.pictureDir / "labels.json";
    std::error_code missing;
    if (!options_.assetsDir.empty() && std::filesystem::exists(labels, missing)) {
      try {
        drawing.labels = ReadPictureLabels(labels);
      } catch (const std::exception& error) {
        engine::Log::Error(std::string(error.what()) + "; buttons are drawn without their labels");
      }
    }
    scene_ = std::make_unique<SdlSceneRenderer>(renderer_, std::move(drawing));
    input_ = std::make_unique<SdlInput>(e.display());

    core_->SetInputSource(input_.get());
    e.SetRenderer(scene_.get());
    WakeEventType();  // registered here, on the main thread, before any worker pushes one
    e.dispatcher().SetWakeHook(&WakeMainLoop);
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    sdlWaits_ = driver == "x11" || driver == "wayland" || driver == "windows" || driver == "cocoa";
    SDL_AddEventWatch(&DesktopHost::OnEventPushed, this);
  } catch (...) {
    // The store's fault first, as when it was opened before the window.
    std::exception_ptr fault = std::current_exception();
    if (prefs.valid()) {
      try {
        prefs.get();
      } catch (...) {
        fault = std::current_exception();
      }
    }
    core_.reset();
    scene_.reset();
    audio_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    std::rethrow_exception(fault);
  }
}

DesktopHost::~DesktopHost() {
  SDL_DelEventWatch(&DesktopHost::OnEventPushed, this);
  core_.reset();  // the service set shut down, then components (and their audio channels)
  input_.reset();
  scene_.reset();
  audio_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void DesktopHost::HandleEvent(const SDL_Event& event) {
  if (input_->HandleEvent(event)) return;
  switch (event.type) {
    case SDL_QUIT:
      Quit();
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) Quit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != SDL_GetWindowID(window_)) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          SetPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          SetPaused(false);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The window's picture is gone or has another size: the next frame draws it again.
          // No frames run while paused; the last picture is drawn again at once.
          scene_->Invalidate();
          engine().RequestFrame();
          if (engine().paused() && !quit_) {
            scene_->Render(engine());
            Present();
          }
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Quit();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void DesktopHost::SetPaused(bool paused) {
  if (paused == engine().paused()) return;
  if (paused) {
    input_->Release();
    engine().SetPaused(true);  // handlers still hear the sound as it was
    if (audio_) audio_->SetAppPaused(true);
    if (engine::ServiceSet* set = core_->serviceSet()) set->SetAppPaused(true);
  } else {
    if (audio_) audio_->SetAppPaused(false);
    if (engine::ServiceSet* set = core_->serviceSet()) set->SetAppPaused(false);
    engine().SetPaused(false);
  }
}

void DesktopHost::Quit() {
  if (quit_) return;
  quit_ = true;
  engine().Quit();
}

bool DesktopHost::Step(float realDelta) {
  SDL_Event event;
  while (!quit_ && SDL_PollEvent(&event)) HandleEvent(event);
  if (engine().quitRequested()) quit_ = true;  // the game asked to quit
  if (quit_) return false;
  if (engine().paused()) return true;
  core_->Frame(realDelta);
  if (scene_->drew()) Present();
  if (engine().quitRequested()) quit_ = true;
  return !quit_;
}

void DesktopHost::Present() {
  SDL_RenderPresent(renderer_);
  if (presented_++ == 0) {
    firstPresent_ = static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
                    static_cast<double>(SDL_GetPerformanceFrequency());
    char text[64];
    std::snprintf(text, sizeof text, "first frame presented after %.1f ms", firstPresent_ * 1000);
    engine::Log::Info(text);
  }
}

std::size_t DesktopHost::decodedAssetBytes() const {
  return scene_->decodedBytes() + (audio_ ? audio_->decodedBytes() : 0);
}

double DesktopHost::WaitIdle(std::chrono::steady_clock::time_point deadline,
                             double idleSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Far enough to mean "until an event"; waited for in slices SDL's int milliseconds hold.
  constexpr double kLongest = 3600;
  const auto until =
      start + std::chrono::duration_cast<Clock::duration>(
                  std::chrono::duration<double>(idleSeconds < kLongest ? idleSeconds : kLongest));
  const auto target = until > deadline ? until : deadline;
  if (!sdlWaits_) {
    // Every event of this driver is pushed (by our threads, or by SDL itself) and passes the
    // event watch; the watch runs just before the event joins the queue, so a wake may find
    // it not yet there: the loop then runs one frame early, which changes nothing. SDL turns
    // SIGINT and SIGTERM into a quit event when it next pumps, so the wait is cut in slices.
    constexpr auto kSlice = std::chrono::milliseconds(100);
    for (;;) {
      {
        std::lock_guard lock(pushedMutex_);
        pushed_ = false;
      }
      SDL_PumpEvents();
      const auto now = Clock::now();
      if (now >= target || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) break;
      const auto slice = now + kSlice < target ? now + kSlice : target;
      std::unique_lock lock(pushedMutex_);
      if (pushedWake_.wait_until(lock, slice, [this] { return pushed_; })) break;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  SDL_Event event;
  for (;;) {
    const auto now = Clock::now();
    if (now >= target) break;
    // Rounded up: waking a little late leaves the due time reached, a little early another turn.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(target - now).count();
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left < 60000 ? left : 60000)) == 1) {
      if (event.type != WakeEventType()) HandleEvent(event);
      break;
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int DesktopHost::OnEventPushed(void* host, SDL_Event*) {
  auto& self = *static_cast<DesktopHost*>(host);
  {
    std::lock_guard lock(self.pushedMutex_);
    self.pushed_ = true;
  }
  self.pushedWake_.notify_one();
  return 0;
}

int DesktopHost::Run() {
  using Clock = std::chrono::steady_clock;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  std::uint64_t last = SDL_GetPerformanceCounter();
  float delta = 1.0f / 60;
  Clock::time_point deadline = Clock::now();
  for (;;) {
    const auto frameStart = Clock::now();
    if (!Step(delta)) break;
    if (engine().paused()) {
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();  // the pause is not a frame's worth of time
      deadline = Clock::now();
      delta = 1.0f / 60;
      continue;
    }
    const int rate = engine().app().targetFrameRate > 0 ? engine().app().targetFrameRate : 60;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / rate));
    deadline += period;
    // A deliberate wait is time that passes in the game too; only the rest can be a stall.
    double waited = 0;
    // Ambient frames are due a period after this one began, whatever it took to draw.
    double ambient = 0;
    if (options_.ambientFrameRate > 0 && options_.ambientFrameRate < rate) {
      const double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
      ambient = std::max(1.0 / rate, 1.0 / options_.ambientFrameRate - spent);
    }
    const double idle = options_.redrawEveryFrame ? 0 : core_->IdleSeconds(ambient);
    if (idle > 0) waited = WaitIdle(deadline, idle);
    if (quit_) break;
    const auto now = Clock::now();
    if (deadline > now)
      std::this_thread::sleep_until(deadline);
    else if (now - deadline > period)
      deadline = now;  // too late to catch up: start the rhythm again from here
    const std::uint64_t counter = SDL_GetPerformanceCounter();
    const double seconds = static_cast<double>(counter - last) / frequency;
    last = counter;
    const double limit = waited + kMaxFrameDelta;
    delta = static_cast<float>(seconds < limit ? seconds : limit);
  }
  return 0;
}

}  // namespace backends::sdl
