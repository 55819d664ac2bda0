#include "backends/web/web_host.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>
#include <malloc.h>

#include <cmath>

#include "engine/log.h"

// clang-format off
// Sizes the canvas's backing store to its CSS box times devicePixelRatio; true when it changed.
EM_JS(int, os_host_fit_canvas, (), { return Module.os.canvas.fit() ? 1 : 0; });
// Takes the page's wake flag (a picture or a sound arrived, a fetch answered).
EM_JS(int, os_host_take_wake, (), { const w = Module.os.wake; Module.os.wake = false; return w ? 1 : 0; });
// The moment the first frame was drawn with the input listening: what the page benchmarks time
// the start to (bench/web/).
EM_JS(void, os_host_mark_first_frame, (), { performance.mark('onestroke-first-frame'); });
// Whatever sets the page's wake flag wakes the host too (it may be asleep, asking for no frames).
EM_JS(void, os_host_listen_wake, (int on), {
  Module.os.onWake = on ? () => Module._os_web_host_wake() : null;
});
EM_JS(void, os_host_listen_pagehide, (), {
  addEventListener('pagehide', () => Module._os_web_host_pagehide());
});
// clang-format on

namespace {

backends::web::WebHost* gHost = nullptr;  // the one host of the page
bool gFirstFrameMarked = false;

void WakeHost() {
  if (gHost) gHost->Wake();
}

EM_BOOL OnFrame(double nowMs, void*) {
  if (gHost) gHost->AnimationFrame(nowMs / 1000);
  return EM_FALSE;
}

void OnTimer(void*) {
  if (gHost) gHost->TimerDue();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (gHost) gHost->SetPaused(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  if (gHost) gHost->Wake();
  return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void os_web_host_pagehide() {
  if (gHost) gHost->Quit();
}

extern "C" EMSCRIPTEN_KEEPALIVE void os_web_host_wake() { WakeHost(); }

// The module's memory as the page benchmarks read it: the heap's size (it only grows) and the
// bytes malloc has handed out and not had back.
extern "C" EMSCRIPTEN_KEEPALIVE double os_web_heap_size() {
  return static_cast<double>(emscripten_get_heap_size());
}
extern "C" EMSCRIPTEN_KEEPALIVE double os_web_heap_in_use() {
  return static_cast<double>(mallinfo().uordblks);
}

namespace backends::web {

WebHost::WebHost(WebHostOptions options, std::unique_ptr<engine::Preferences> prefs)
    : options_(std::move(options)) {
  core_ = std::make_unique<engine::HostCore>(std::move(prefs));
  renderer_ = std::make_unique<CanvasSceneRenderer>(options_.drawing);
  input_ = std::make_unique<WebInput>(engine().display(), [this] { Wake(); });
  core_->SetInputSource(input_.get());
  engine().SetRenderer(renderer_.get());
  gHost = this;
  engine().dispatcher().SetWakeHook(&WakeHost);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
  os_host_listen_pagehide();
  os_host_listen_wake(1);
  os_host_fit_canvas();
}

WebHost::~WebHost() {
  CancelTimer();
  os_host_listen_wake(0);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  engine().dispatcher().SetWakeHook(nullptr);
  core_.reset();
  input_.reset();
  renderer_.reset();
  if (gHost == this) gHost = nullptr;
}

void WebHost::Run() {
  if (running_) return;
  running_ = true;
  RequestFrame();
}

void WebHost::Wake() {
  wake_ = true;
  if (running_ && !quit_) RequestFrame();
}

void WebHost::RequestFrame() {
  CancelTimer();
  if (frameRequested_) return;
  frameRequested_ = true;
  emscripten_request_animation_frame(OnFrame, nullptr);
}

void WebHost::CancelTimer() {
  if (timer_ == 0) return;
  emscripten_clear_timeout(timer_);
  timer_ = 0;
}

void WebHost::TimerDue() {
  timer_ = 0;
  if (running_ && !quit_) RequestFrame();
}

void WebHost::AnimationFrame(double now) {
  frameRequested_ = false;
  if (Tick(now)) Schedule(now);
}

void WebHost::Schedule(double now) {
  // Something woke the host during the frame, or it is already asked for.
  if (quit_ || frameRequested_) return;
  if (engine().paused()) {
    // Hidden: no frames until the page is shown again, which wakes the host. Paused by anything
    // else, the ticks go on so that they see it resume.
    if (!hidden_) RequestFrame();
    return;
  }
  const double frame = 1.0 / 60;
  if (wake_ || due_ <= 0 || due_ - now <= 2 * frame) {
    RequestFrame();
    return;
  }
  // Asleep: no animation frames. A finite due time gets a timer one display frame early, so
  // the animation frame it asks for comes at about the due time rather than after it.
  CancelTimer();
  if (std::isfinite(due_))
    timer_ = emscripten_set_timeout(OnTimer, (due_ - now - frame) * 1000, nullptr);
}

bool WebHost::Tick(double now) {
  if (engine().quitRequested()) Quit();
  if (quit_) {
    running_ = false;
    return false;
  }
  if (os_host_fit_canvas()) {
    renderer_->Invalidate();
    wake_ = true;
  }
  if (os_host_take_wake()) wake_ = true;
  if (last_ < 0) last_ = now;
  if (engine().paused()) {
    last_ = now;  // the pause is not a frame's worth of time
    return true;
  }
  if (!wake_ && now < due_) return true;
  // A deliberate wait is time that passes in the game too; only the rest can be a stall.
  double delta = now - last_;
  if (delta > waited_ + kMaxFrameDelta) delta = waited_ + kMaxFrameDelta;
  if (delta <= 0) delta = 1.0 / 60;
  last_ = now;
  wake_ = false;
  try {
    core_->Frame(static_cast<float>(delta));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("frame failed: ") + e.what());
  }
  if (!gFirstFrameMarked && renderer_->drew()) {
    gFirstFrameMarked = true;
    os_host_mark_first_frame();
  }
  if (engine().quitRequested()) {
    Quit();
    running_ = false;
    return false;
  }
  const int rate = engine().app().targetFrameRate > 0 ? engine().app().targetFrameRate : 60;
  const double ambient = options_.ambientFrameRate > 0 && options_.ambientFrameRate < rate
                             ? 1.0 / options_.ambientFrameRate
                             : 0;
  const double idle = core_->IdleSeconds(ambient);
  // A frame at the display's rate when anything is due now; otherwise at the due time.
  due_ = idle > 0 ? now + idle : 0;
  waited_ = idle > 0 ? idle : 0;  // infinite: until the next input or wake, however long
  return true;
}

void WebHost::SetPaused(bool paused) {
  if (quit_ || paused == engine().paused()) return;
  hidden_ = paused;
  if (paused) {
    input_->Release();
    engine().SetPaused(true);
    if (engine::ServiceSet* set = core_->serviceSet()) set->SetAppPaused(true);
  } else {
    if (engine::ServiceSet* set = core_->serviceSet()) set->SetAppPaused(false);
    engine().SetPaused(false);
    last_ = -1;  // the time hidden is no game time, however long the host chose to wait
    Wake();
  }
}

void WebHost::Quit() {
  if (quit_) return;
  quit_ = true;
  CancelTimer();
  engine().Quit();
  if (engine::ServiceSet* set = core_->serviceSet()) set->SetAppPaused(true);
  if (onQuit) onQuit();
}

}  // namespace backends::web
