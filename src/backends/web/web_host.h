// The web host: the page's canvas, renderer and pointer around the host core
// (engine/host_core.h), driven by the browser's animation frames. It is the sibling of the
// headless host and the desktop host (backends/sdl/desktop_host.h): all three stand on the same
// core, which owns the engine and the preferences store and advances one bound service set
// before each engine frame. The composition root (app/web_game.cpp) gives it the preferences
// store and binds the service set.
//
// Frames: requestAnimationFrame calls Tick with the page's clock; a frame runs the real time
// that passed since the last one (at most kMaxFrameDelta more than the host chose to wait), and
// the renderer draws only when what it would draw changed. A still screen costs nothing: while
// the core says nothing is due (HostCore::IdleSeconds) for longer than a couple of display
// frames, the host asks for no animation frames at all, the desktop host's sleep. It asks again
// on an input event, a step posted to the dispatcher, a fetch, picture, sound or font that
// arrived (the glue's os.wake), a resize, the page shown again, or a timer set a display frame
// before the due time, so that frame lands on time.
//
// The page's life: hidden (visibilitychange) pauses the app the desktop's way (a held pointer
// released, engine.SetPaused(true), the service set told, so queues are written out); shown
// again resumes it. pagehide is the quit path: engine.Quit() reaches every OnApplicationQuit and
// the frames stop. A resize or a new devicePixelRatio resizes the canvas's backing store and
// draws again.
#pragma once

#include <functional>
#include <memory>

#include "backends/web/canvas_renderer.h"
#include "backends/web/web_input.h"
#include "engine/host_core.h"
#include "engine/preferences.h"

namespace backends::web {

struct WebHostOptions {
  CanvasRendererOptions drawing;
  // Frames a second while the only thing that moves is an endless tween (Next's pulse).
  int ambientFrameRate = 24;
};

class WebHost {
 public:
  static constexpr float kMaxFrameDelta = 0.1f;

  explicit WebHost(WebHostOptions options, std::unique_ptr<engine::Preferences> prefs = nullptr);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  engine::HostCore& core() { return *core_; }
  engine::Engine& engine() { return core_->engine(); }
  CanvasSceneRenderer& renderer() { return *renderer_; }
  WebInput& input() { return *input_; }

  // Starts the animation-frame loop; returns at once (the browser calls back).
  void Run();
  // One animation frame at `nowSeconds` on the page's clock; false once the app has quit.
  bool Tick(double nowSeconds);

  // Called when the page is hidden (true) or shown again, and at pagehide.
  void SetPaused(bool paused);
  void Quit();
  bool quit() const { return quit_; }
  // Called once when the app quits, after every OnApplicationQuit ran.
  std::function<void()> onQuit;

  // Something arrived that the next tick must run a frame for; asks for an animation frame if
  // the host sleeps.
  void Wake();

  // The browser's animation frame (nowSeconds on the page's clock): Tick, then either the next
  // animation frame or the sleep until something wakes the host.
  void AnimationFrame(double nowSeconds);
  // The sleep's timer ran out: the frame at the due time.
  void TimerDue();

 private:
  // Asks for one animation frame (once, however often it is called) and ends a timed sleep.
  void RequestFrame();
  // After a tick: the next animation frame, or no frames until a wake or the due time.
  void Schedule(double now);
  void CancelTimer();

  WebHostOptions options_;
  std::unique_ptr<CanvasSceneRenderer> renderer_;
  std::unique_ptr<WebInput> input_;
  double last_ = -1;
  double due_ = 0;
  double waited_ = 0;
  bool wake_ = true;
  bool quit_ = false;
  bool running_ = false;
  bool hidden_ = false;                     // paused by SetPaused (the page hidden)
  bool frameRequested_ = false;             // an animation frame is asked for and has not come yet
  long timer_ = 0;                          // the sleep's timer while one is set
  std::unique_ptr<engine::HostCore> core_;  // last: the engine goes first
};

}  // namespace backends::web
