// Input as values: each frame the back end fills one Input (frame step 2). A stroke
// is a sequence of these, so the bot driver, tests and bug reports replay the real
// play path.
#pragma once

#include "engine/math.h"

namespace engine {

// The primary pointer in this frame. Screen coordinates in pixels, origin at the
// bottom left. Down and up can both be set in one frame (a press shorter than a
// frame); `held` is then false.
struct PointerState {
  bool down = false;
  bool held = false;
  bool up = false;
  Vec2 position;
  // The position is a mouse's that shows where it is while no button is held (a desktop):
  // buttons under it get the hover look. False for touches, which leave no pointer behind.
  bool hovers = false;
};

struct Input {
  PointerState pointer;
  Vec3 acceleration{0, 0, -1};  // in g, device axes
  bool back = false;  // the back key (Android's back, Escape on a desktop) went down this frame
  bool multiTouchEnabled = true;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(Input& input) = 0;
};

}  // namespace engine
