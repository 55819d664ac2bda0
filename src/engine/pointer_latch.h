// The frame's pointer from a back end's raw events: the desktop's SDL events and the page's
// mouse and touch events both feed one latch, and the frame reads it once (Poll).
//
// One pointer only: the first source to press holds it (a mouse, or one finger of a touch
// screen), and while it holds, the other source's presses, other fingers and their moves are
// ignored. Between two polls a press and a release both show (down and up in one frame, held
// false); the last position of the frame wins. A release is taken wherever it lands, over a
// letterbox bar or off the canvas, so a drag that leaves the picture still ends.
#pragma once

#include <cstdint>

#include "engine/input.h"
#include "engine/math.h"

namespace engine {

class PointerLatch {
 public:
  enum class Source { None, Mouse, Touch };

  // Each returns whether the event was taken (false: another source or finger holds the
  // pointer, or nothing is held to move or lift). `finger` tells touches apart.
  bool Press(Source source, Vec2 position, std::int64_t finger = 0);
  bool Move(Source source, Vec2 position, std::int64_t finger = 0);
  bool Lift(Source source, Vec2 position, std::int64_t finger = 0);
  // The back key went down.
  void Back() { back_ = true; }
  // The window or page lost the player's attention: a held pointer is let go where it is, so
  // no stroke stays stuck.
  void Release();

  // Hands over this frame's state and starts the next frame's.
  void Poll(Input& input);

  bool holding() const { return owner_ != Source::None; }
  Source owner() const { return owner_; }

 private:
  Source owner_ = Source::None;
  std::int64_t finger_ = 0;
  bool down_ = false, up_ = false, back_ = false;
  bool mouseHovers_ = false;  // the last position came from the mouse
  Vec2 position_;
};

}  // namespace engine
