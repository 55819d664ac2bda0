// Pointer input from the page: the left mouse button is the primary pointer, and on a touch
// screen the first finger is. One pointer only: while one source holds it, the other's presses
// are ignored, as are further fingers and the mouse events a browser makes up from touches.
// Escape is the back key.
//
// Positions arrive in CSS pixels from the canvas's top left; they are mapped to canvas pixels
// (devicePixelRatio), then through the letterbox (canvas_view.h) to display pixels with the
// engine's origin at the bottom left. A press over a bar lies outside 0..display.
//
// What a frame sees of the events (one pointer, down and up in one frame, the last position)
// is the engine's pointer latch (engine/pointer_latch.h), shared with the desktop's input.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/pointer_latch.h"

namespace backends::web {

class WebInput : public engine::InputSource {
 public:
  // `display` is read at each event. `onInput` runs after every event taken (the host wakes).
  WebInput(const engine::Display& display, std::function<void()> onInput);
  ~WebInput() override;
  WebInput(const WebInput&) = delete;
  WebInput& operator=(const WebInput&) = delete;

  void Poll(engine::Input& input) override;
  // The page was hidden: a held pointer is released, so no stroke stays stuck.
  void Release();
  bool holding() const { return latch_.holding(); }

  using Source = engine::PointerLatch::Source;
  // From the page's events; clientX/Y are CSS pixels in the page.
  void Press(Source source, double clientX, double clientY, long finger = 0);
  void Move(Source source, double clientX, double clientY, long finger = 0);
  void Lift(Source source, double clientX, double clientY, long finger = 0);
  void Back();

 private:
  engine::Vec2 ToDisplay(double clientX, double clientY) const;

  const engine::Display& display_;
  std::function<void()> onInput_;
  engine::PointerLatch latch_;
};

}  // namespace backends::web
