/*
 * Feeds the page's mouse, touch and key events to the engine's pointer latch. The listeners reach
 * the WebInput through their user data pointer and call Press, Move, Lift or Back; positions go
 * through ToDisplay on the way. An event the latch takes runs onInput_, and the engine later
 * collects the outcome through Poll.
 */
#include "backends/web/web_input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string_view>

#include "backends/web/canvas_view.h"

// clang-format off
// The canvas's box in the page and its backing store: {left, top, cssWidth, cssHeight, width, height}.
EM_JS(void, os_input_canvas_box, (double* out), {
  const c = Module.os.canvas.element();
  const r = c ? c.getBoundingClientRect() : {left: 0, top: 0, width: 0, height: 0};
  const o = out >> 3;
  HEAPF64[o] = r.left; HEAPF64[o + 1] = r.top; HEAPF64[o + 2] = r.width; HEAPF64[o + 3] = r.height;
  HEAPF64[o + 4] = c ? c.width : 0; HEAPF64[o + 5] = c ? c.height : 0;
});
// clang-format on

namespace backends::web {

namespace {

constexpr const char* kCanvas = "#canvas";

WebInput* Self(void* data) { return static_cast<WebInput*>(data); }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  // Only the left button presses or lifts; moves are exempt because they are not about one button.
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  using S = WebInput::Source;
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      Self(data)->Press(S::Mouse, e->clientX, e->clientY);
      return EM_TRUE;  // no text selection, no focus change
    case EMSCRIPTEN_EVENT_MOUSEUP:
      Self(data)->Lift(S::Mouse, e->clientX, e->clientY);
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      Self(data)->Move(S::Mouse, e->clientX, e->clientY);
      return EM_FALSE;
    default:
      return EM_FALSE;
  }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  using S = WebInput::Source;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that are down but did not change in this event; passing those on
    // would repeat presses or lift a finger still on the screen.
    if (!t.isChanged) continue;
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        Self(data)->Press(S::Touch, t.clientX, t.clientY, t.identifier);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        Self(data)->Move(S::Touch, t.clientX, t.clientY, t.identifier);
        break;
      default:  // end, cancel
        Self(data)->Lift(S::Touch, t.clientX, t.clientY, t.identifier);
        break;
    }
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* data) {
  // A held key would otherwise go back once per repeat, and combinations with Ctrl, Alt or Meta
  // are left to the browser.
  if (e->repeat || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
  if (std::string_view(e->key) != "Escape" && std::string_view(e->key) != "GoBack") return EM_FALSE;
  Self(data)->Back();
  return EM_TRUE;
}

// Sets every listener for `self`, or takes them all away for null.
void Listen(WebInput* self) {
  // A null callback makes Emscripten remove the listener, so the same calls serve for setting and
  // clearing.
  const auto mouse = self ? OnMouse : nullptr;
  const auto touch = self ? OnTouch : nullptr;
  emscripten_set_mousedown_callback(kCanvas, self, EM_FALSE, mouse);
  // Moves and releases anywhere in the page: a drag that leaves the canvas still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, mouse);
  emscripten_set_touchstart_callback(kCanvas, self, EM_FALSE, touch);
  // The canvas is enough here, unlike for the mouse: a touch keeps sending its events to the
  // element it began on, even when the finger leaves it.
  emscripten_set_touchmove_callback(kCanvas, self, EM_FALSE, touch);
  emscripten_set_touchend_callback(kCanvas, self, EM_FALSE, touch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_FALSE, touch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE,
                                  self ? OnKey : nullptr);
}

}  // namespace

WebInput::WebInput(const engine::Display& display, std::function<void()> onInput)
    : display_(display), onInput_(std::move(onInput)) {
  // The listeners keep this raw pointer, so the object must stay where it is until its destructor
  // clears them.
  Listen(this);
}

WebInput::~WebInput() { Listen(nullptr); }

engine::Vec2 WebInput::ToDisplay(double clientX, double clientY) const {
  double box[6] = {};
  // Read afresh for each event, so a scrolled, moved or resized canvas needs no cached box.
  os_input_canvas_box(box);
  // Canvas pixels per CSS pixel: a box 400 wide over a backing store 800 wide gives 2. A box
  // without size gives 1 rather than a division by zero.
  const double toCanvasX = box[2] > 0 ? box[4] / box[2] : 1;
  const double toCanvasY = box[3] > 0 ? box[5] / box[3] : 1;
  const CanvasView view = CanvasView::Fit(static_cast<int>(box[4]), static_cast<int>(box[5]),
                                          display_.width, display_.height);
  // With box left 10, ratio 2, offset 100 and scale 2, clientX 260 becomes (250 * 2 - 100) / 2 =
  // 200.
  const double x = ((clientX - box[0]) * toCanvasX - view.offsetX) / view.scale;
  const double y = ((clientY - box[1]) * toCanvasY - view.offsetY) / view.scale;
  // The page counts y downwards and the engine upwards, so on a display 1000 high a y of 0 at the
  // top becomes 1000.
  return {static_cast<float>(x), static_cast<float>(display_.height - y)};
}

// Only what the latch takes wakes the host: a move of the mouse while a finger holds is no news.
void WebInput::Press(Source source, double clientX, double clientY, long finger) {
  if (latch_.Press(source, ToDisplay(clientX, clientY), finger) && onInput_) onInput_();
}

void WebInput::Move(Source source, double clientX, double clientY, long finger) {
  if (latch_.Move(source, ToDisplay(clientX, clientY), finger) && onInput_) onInput_();
}

void WebInput::Lift(Source source, double clientX, double clientY, long finger) {
  if (latch_.Lift(source, ToDisplay(clientX, clientY), finger) && onInput_) onInput_();
}

void WebInput::Back() {
  // Back is not tied to a pointer source, so it wakes the host whether or not a pointer is held.
  latch_.Back();
  if (onInput_) onInput_();
}

// Does not run onInput_: the host calls this while pausing and wakes itself when the page is shown
// again.
void WebInput::Release() { latch_.Release(); }

void WebInput::Poll(engine::Input& input) { latch_.Poll(input); }

}  // namespace backends::web
