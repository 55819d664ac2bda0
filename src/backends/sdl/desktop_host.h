// The desktop host: a window, the scene renderer, mouse and touch input and SDL_mixer audio
// around the engine, with the player's preferences in SQLite in the data directory.
//
// The engine core is a HeadlessHost (the engine, the headless service set, the preferences
// store) that this host drives with real time instead of whole scripted frames. The game's
// composition (app::GameApp) runs on that core unchanged; the desktop parts replace what the
// headless host scripts: the input source, the renderer and the audio service.
//
// The frame loop: events first (pointer, window, quit), then one engine frame of the real time
// that passed (at most kMaxFrameDelta, so a stall does not fast-forward the game), which
// draws; button presses; present; then it sleeps to the target frame rate
// (engine.app().targetFrameRate, 60 when unset). The newest pointer position is drawn in the
// frame that received it: input is read in frame step 2 and drawn in step 10.
//
// App lifecycle: losing focus or being minimised pauses the app (engine.SetPaused(true), its
// components' OnApplicationPause(true), playing sound silenced) and no frames run while it is
// paused; focus or restore resumes it. Closing the window, Ctrl+Q or SIGINT/SIGTERM quit:
// engine.Quit() reaches every OnApplicationQuit, then the loop ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backends/desktop/desktop_services.h"
#include "backends/sdl/pointer_buttons.h"
#include "backends/desktop/url_opener.h"
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/headless/headless_host.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class SdlAudioSystem;

struct DesktopHostOptions {
  int windowWidth = 540;
  int windowHeight = 960;
  std::string title = "OneStroke";
  std::filesystem::path dataDir;    // prefs.db; created when missing; empty: memory only
  std::filesystem::path assetsDir;  // ui/ holds the game's own pictures and their labels
  std::filesystem::path fontFile = kDefaultFontFile;
  bool softwareRenderer = false;    // skip the accelerated renderer
  bool audio = true;                // false: the headless audio service, no device opened
  bool decodeOnWorker = true;
  // The desktop service set (libcurl, the event store, remote configuration, the system's
  // link opener) needs a data directory; without one, or with this off, the headless
  // services stand in.
  bool desktopServices = true;
  std::string remoteAddress;     // empty: the embedded server in the assets answers
  std::string collectorAddress;  // empty: analytics events stay local
};

// True when a window can be opened: DISPLAY or WAYLAND_DISPLAY is set (or SDL_VIDEODRIVER
// names a driver explicitly) and SDL's video starts. Otherwise false, with the reason. The
// first call that gets as far as starting SDL's video leaves it started for the process, so
// the window opens on the connection already made.
bool DesktopDisplayAvailable(std::string* why = nullptr);

class DesktopHost {
 public:
  static constexpr float kMaxFrameDelta = 0.1f;

  // Throws std::runtime_error when the window or a renderer cannot be made, or the data
  // directory or its preferences store cannot be opened.
  explicit DesktopHost(DesktopHostOptions options);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  HeadlessHost& core() { return *core_; }
  DesktopServices* desktopServices() { return desktop_.get(); }  // null: headless stand-ins
  Engine& engine() { return core_->engine; }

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
  bool audioDevice() const { return audio_ != nullptr; }  // false: headless audio fallback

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
  PointerButtons buttons_;
  std::uint64_t startCounter_ = 0;
  std::uint64_t presented_ = 0;
  double firstPresent_ = -1;
  bool quit_ = false;
  std::unique_ptr<DesktopServices> desktop_;  // shut down before, freed after the engine
  std::unique_ptr<DesktopUrlOpener> urls_;
  // Last: the engine and every component go first, while window, renderer and mixer live.
  std::unique_ptr<HeadlessHost> core_;
};

}  // namespace engine
