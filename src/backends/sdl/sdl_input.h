// Pointer input from SDL events: the left mouse button is the primary pointer, and on a device
// with a touch screen the first finger is. One pointer only: while one source holds it, the
// other's presses are ignored, as are further fingers and the mouse events SDL synthesises
// from touches.
//
// Coordinates: the SDL renderer with a logical size (the letterboxed display) converts pointer
// events to that size as they are queued, mouse positions to logical pixels and finger
// positions to fractions of the logical area; this class only flips y to the engine's origin
// at the bottom left. A pointer over a letterbox bar lies outside 0..display.
//
// What a frame sees of the events (one pointer, down and up in one frame, the last position)
// is the engine's pointer latch (engine/pointer_latch.h), shared with the browser's input.
#pragma once

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/pointer_latch.h"

union SDL_Event;

namespace backends::sdl {

class SdlInput : public engine::InputSource {
 public:
  // `display` is read at each event, so a changed display size takes effect at once.
  explicit SdlInput(const engine::Display& display) : display_(display) {}

  // Takes one SDL event; true when it was a pointer event this class used, or the back key
  // (Escape, or the back key of a device, pressed without a modifier).
  bool HandleEvent(const SDL_Event& event);
  // The window lost focus: a held pointer is released, so no stroke stays stuck.
  void Release() { latch_.Release(); }

  void Poll(engine::Input& input) override;

  bool holding() const { return latch_.holding(); }

 private:
  const engine::Display& display_;
  engine::PointerLatch latch_;
};

}  // namespace backends::sdl
