// The desktop host: a window, the scene renderer, mouse and touch input and the cue mixer
// around the host core (src/engine/host_core.h), driven with real time. It is the headless
// host's sibling: both stand on the same core, which owns the engine and the preferences
// store and advances one bound service set before each engine frame.
//
// The host brings the SDL parts only. The composition root (app/desktop_game.cpp) gives it
// the preferences store, makes the desktop service set on the engine's dispatcher, binds the
// SDL audio (audio()) into that set and binds the set into core(); until then the engine has
// no services. The game's composition (app::GameApp) runs on the core unchanged.
//
// The frame loop: events first (pointer, window, quit), then one engine frame of the real time
// that passed, which routes presses on buttons to them (engine/pointer_buttons.h) and draws
// when the picture changed; a present when it drew; then it sleeps to the target frame rate
// (engine.app().targetFrameRate, 60 when unset). The newest pointer position is drawn in the
// frame that received it: input is read in frame step 2 and drawn in step 10.
//
// A still screen costs nothing: when the core says nothing is due for a while
// (HostCore::IdleSeconds: no input, tween, routine or delayed call due, no component that
// updates every frame), the loop waits in SDL's event queue until the earliest due time or the
// next event, whichever comes first (a step posted to the dispatcher and a decoded picture push
// an event, main_loop_wake.h), and runs no frames meanwhile. The frame after the wait advances
// the clocks by all the real time that passed, so game time, delayed calls and waits come out
// as they would with a frame every 1/60 s; only time spent beyond the planned wait and frame
// pacing counts as a stall, and a stall still advances by at most kMaxFrameDelta.
//
// Ambient motion is sampled at options.ambientFrameRate (24 a second): while the only work of
// the frames is endless tweens moving (the solved screen's pulsing Next), the next frame is due
// one ambient period after the last began rather than at the frame rate, so the loop runs,
// draws and presents 2 frames in 5; a tween's value depends on its clock alone, so what each
// frame shows is what it would show at 60 a second, and Next's edges move under a pixel a
// frame (its 10 % pulse on 180 pixels), which looks as smooth. Anything else (input, a start, a
// routine or delayed call due, a finite tween, a posted step, a component that updates every frame)
// ends the wait or keeps frames at the full rate, and input is drawn in the frame it arrives. The
// renderer draws a frame only when what it would draw changed (sdl_renderer.h), and the host
// presents only frames that were drawn. redrawEveryFrame restores the old loop: a frame, a drawing
// and a present at the frame rate whatever happens (the peer of the idle benchmark).
//
// App lifecycle: losing focus or being minimised pauses the app (engine.SetPaused(true), its
// components' OnApplicationPause(true), playing sound silenced) and no frames run while it is
// paused; focus or restore resumes it. Closing the window, Ctrl+Q or SIGINT/SIGTERM quit:
// engine.Quit() reaches every OnApplicationQuit, then the loop ends.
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

namespace engine {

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
  explicit DesktopHost(DesktopHostOptions options, std::unique_ptr<Preferences> prefs = nullptr);
  // With a store still being opened elsewhere (the desktop game opens it on a worker): the
  // window, hidden until then, its renderer and the sound device are made meanwhile, and the
  // window is shown once the store is in hand. What the opening throws is thrown from here,
  // and then no window was shown; it is thrown too when the window itself failed (the store
  // was asked for first before).
  DesktopHost(DesktopHostOptions options, std::future<std::unique_ptr<Preferences>> prefs);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  HostCore& core() { return *core_; }
  Engine& engine() { return core_->engine(); }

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
  std::unique_ptr<HostCore> core_;
};

}  // namespace engine
