// The desktop host: a window, the scene renderer, mouse and touch input and SDL_mixer audio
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
// that passed (at most kMaxFrameDelta, so a stall does not fast-forward the game), which
// routes presses on buttons to them (engine/pointer_buttons.h) and draws; present; then it
// sleeps to the target frame rate (engine.app().targetFrameRate, 60 when unset). The newest
// pointer position is drawn in the frame that received it: input is read in frame step 2 and
// drawn in step 10.
//
// App lifecycle: losing focus or being minimised pauses the app (engine.SetPaused(true), its
// components' OnApplicationPause(true), playing sound silenced) and no frames run while it is
// paused; focus or restore resumes it. Closing the window, Ctrl+Q or SIGINT/SIGTERM quit:
// engine.Quit() reaches every OnApplicationQuit, then the loop ends.
#pragma once

#include <filesystem>
#include <memory>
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
};

// True when a window can be opened: DISPLAY or WAYLAND_DISPLAY is set (or SDL_VIDEODRIVER
// names a driver explicitly) and SDL's video starts. Otherwise false, with the reason. The
// first call that gets as far as starting SDL's video leaves it started for the process, so
// the window opens on the connection already made.
bool DesktopDisplayAvailable(std::string* why = nullptr);

class DesktopHost {
 public:
  static constexpr float kMaxFrameDelta = 0.1f;

  // Without a store the core keeps preferences in memory. Throws std::runtime_error when the
  // window or a renderer cannot be made.
  explicit DesktopHost(DesktopHostOptions options, std::unique_ptr<Preferences> prefs = nullptr);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  HostCore& core() { return *core_; }
  Engine& engine() { return core_->engine(); }

  // Runs frames until the app quits; returns the exit status.
  int Run();
  // One turn of the loop without the sleep: events, and unless paused one frame of
  // `realDelta` seconds and a present. False once the app has quit.
  bool Step(float realDelta);
  // Takes one event as the loop would (tests push events through SDL's queue instead).
  void HandleEvent(const SDL_Event& event);

  bool quit() const { return quit_; }
  std::uint64_t presentedFrames() const { return presented_; }
  double firstPresentSeconds() const { return firstPresent_; }  // since the host was made
  std::size_t decodedAssetBytes() const;  // pictures, text and sound held decoded
  bool audioDevice() const { return audio_ != nullptr; }
  // The SDL_mixer sound system; null when none was opened (options.audio off, or no device).
  SdlAudioSystem* audio() const { return audio_.get(); }

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  SdlSceneRenderer& sceneRenderer() { return *scene_; }
  SdlInput& input() { return *input_; }

 private:
  void Present();
  void SetPaused(bool paused);
  void Quit();

  DesktopHostOptions options_;
  bool videoStarted_ = false;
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
