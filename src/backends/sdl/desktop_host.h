// The desktop host: a window, the scene renderer, mouse and touch input and the cue mixer
// around the host core (engine/host_core.h), driven with real time; the headless host's
// sibling. It brings the SDL parts only: the composition root gives it the preferences store
// and binds the service set. Promises: input is drawn in the frame that received it; a still
// screen runs no frames and presents nothing; pausing stops the frames and the sound; a quit
// reaches every OnApplicationQuit before the loop ends. The loop, the idle wait and the
// lifecycle: docs/engine.md, "The desktop host's loop".
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_renderer.h"
#include "engine/host_core.h"
#include "engine/preferences.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace backends::sdl {

class SdlAudioSystem;

struct DesktopHostOptions {
  int windowWidth = 540;
  int windowHeight = 960;
  std::string title = "OneStroke";
  std::filesystem::path assetsDir;  // ui/ holds the game's own pictures and their labels
  std::filesystem::path fontFile = kDefaultFontFile;
  bool softwareRenderer = false;    // skip the accelerated renderer
  bool audio = true;                // false: no sound device is opened (audio() is null)
  bool decodeOnWorker = true;
  bool redrawEveryFrame = false;    // run, draw and present every frame, changed or not
  // Frames a second while the only thing that moves is an endless tween (Next's pulse); 0 or
  // at least the frame rate: every frame. Input, and any other change, still run at once.
  int ambientFrameRate = 24;
};

// True when a window can be opened: DISPLAY or WAYLAND_DISPLAY is set (or SDL_VIDEODRIVER
// names a driver explicitly) and SDL's video starts. Otherwise false, with the reason. The
// first call that gets as far as starting SDL's video leaves it started for the process, so
// the window opens on the connection already made.
bool DesktopDisplayAvailable(std::string* why = nullptr);

// Names the game's windows for the desktop: `appId` becomes the X11 window class and the
// Wayland app id, so that the desktop matches the windows with the menu entry <appId>.desktop
// and its icon; `appName` names the game to SDL (audio streams, the screen saver inhibitor).
// Call once, before video starts and before other threads run (it sets SDL's variables in the
// environment); a class already set there by the user is kept.
void SetDesktopAppId(const std::string& appId, const std::string& appName);

class DesktopHost {
 public:
  static constexpr float kMaxFrameDelta = 0.1f;

  // Without a store the core keeps preferences in memory. Throws std::runtime_error when the
  // window or a renderer cannot be made.
  explicit DesktopHost(DesktopHostOptions options,
                       std::unique_ptr<engine::Preferences> prefs = nullptr);
  // With a store still being opened elsewhere (the desktop game opens it on a worker): the
  // window, hidden until then, its renderer and the sound device are made meanwhile, and the
  // window is shown once the store is in hand. What the opening throws is thrown from here,
  // and then no window was shown; it is thrown too when the window itself failed (the store
  // was asked for first before).
  DesktopHost(DesktopHostOptions options, std::future<std::unique_ptr<engine::Preferences>> prefs);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  engine::HostCore& core() { return *core_; }
  engine::Engine& engine() { return core_->engine(); }

  // Runs frames until the app quits; returns the exit status.
  int Run();
  // One turn of the loop without the sleep: events, and unless paused one frame of
  // `realDelta` seconds and a present when it drew. False once the app has quit.
  bool Step(float realDelta);
  // Takes one event as the loop would (tests push events through SDL's queue instead).
  void HandleEvent(const SDL_Event& event);

  bool quit() const { return quit_; }
  std::uint64_t presentedFrames() const { return presented_; }
  double firstPresentSeconds() const { return firstPresent_; }  // since the host was made
  std::size_t decodedAssetBytes() const;  // pictures, text and sound held decoded
  bool audioDevice() const { return audio_ != nullptr; }
  // The cue mixer on SDL2's audio device; null when none was opened (options.audio off, or no
  // device).
  SdlAudioSystem* audio() const { return audio_.get(); }

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  SdlSceneRenderer& sceneRenderer() { return *scene_; }
  SdlInput& input() { return *input_; }

 private:
  void Present();
  // Waits in the event queue until `deadline` or `idleSeconds` from now, whichever is later,
  // or the first event (taken at once); returns the seconds it waited.
  double WaitIdle(std::chrono::steady_clock::time_point deadline, double idleSeconds);
  void SetPaused(bool paused);
  void Quit();

  static int OnEventPushed(void* host, SDL_Event* event);

  DesktopHostOptions options_;
  bool videoStarted_ = false;
  // SDL waits for events in the window system where it can (X11, Wayland); elsewhere (the
  // dummy driver) it would poll every millisecond, so the host waits here for a pushed event.
  bool sdlWaits_ = true;
  std::mutex pushedMutex_;
  std::condition_variable pushedWake_;
  bool pushed_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlAudioSystem> audio_;
  std::unique_ptr<SdlSceneRenderer> scene_;
  std::unique_ptr<SdlInput> input_;
  std::uint64_t startCounter_ = 0;
  std::uint64_t presented_ = 0;
  double firstPresent_ = -1;
  bool quit_ = false;
  // Last: the engine and every component go first (after the bound service set was shut
  // down), while window, renderer and mixer live.
  std::unique_ptr<engine::HostCore> core_;
};

}  // namespace backends::sdl
