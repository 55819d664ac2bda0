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
// Between two polls, a press and a release both show (down and up in one frame, held false);
// the last position of the frame wins.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/input.h"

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
  void Release();

  void Poll(engine::Input& input) override;

  bool holding() const { return holding_; }

 private:
  enum class Source { None, Mouse, Touch };
  void Press(Source source, engine::Vec2 position);
  void Lift(engine::Vec2 position);

  const engine::Display& display_;
  Source owner_ = Source::None;
  std::int64_t finger_ = 0;
  bool down_ = false;
  bool up_ = false;
  bool back_ = false;
  bool mouseHovers_ = false;  // the last position came from the mouse  // Escape or the back key went down since the last poll
  bool holding_ = false;
  engine::Vec2 position_;
};

}  // namespace backends::sdl
