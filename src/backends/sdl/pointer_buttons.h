// Buttons pressed with the pointer: a button is clicked when the pointer goes down on it and
// comes up on it again (a press that slides off and is released elsewhere clicks nothing).
// The button under the pointer is the topmost shown one whose rectangle (scene_layout.h, the
// rectangle the renderer draws) holds the point, topmost in drawing order; buttons under a UI
// group that does not block raycasts are passed over. Button::Click decides the rest (hidden,
// not interactable, under a non-interactable group). A UI group that blocks raycasts takes the
// press on its rectangle from what lies beneath it; groups with a sorting order lie above the
// rest, as the renderer draws them.
//
// The host calls Update after each engine frame, with that frame's pointer, so a click runs
// between frames, as the bot driver's taps do; an error a listener throws is logged.
#pragma once

#include "engine/math.h"

namespace engine {

class Button;
class Engine;

class PointerButtons {
 public:
  void Update(Engine& engine);
  // The topmost button under `screen` (pixels, origin bottom left), or null.
  static Button* ButtonAt(Engine& engine, Vec2 screen);

 private:
  Button* pressed_ = nullptr;  // compared with, never used, after the press frame
};

}  // namespace engine
