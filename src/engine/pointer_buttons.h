// Buttons pressed with the pointer: a button is clicked when the pointer goes down on it and
// comes up on it again (a press that slides off and is released elsewhere clicks nothing).
// The button under the pointer is the topmost shown one whose rectangle (scene_layout.h, the
// rectangle the renderer draws) holds the point, topmost in drawing order; buttons under a UI
// group that does not block raycasts are passed over. Button::Click decides the rest (hidden,
// not interactable, under a non-interactable group). A UI group that blocks raycasts takes the
// press on its rectangle from what lies beneath it; groups with a sorting order lie above the
// rest, as the renderer draws them.
//
// The engine routes the pointer through here in the input step of every frame (frame step 2),
// whatever the host, so a press in a headless run clicks exactly as a mouse does in the window.
// A press that begins on a button belongs to that button until it is released: components see
// no press for it (down, held and up stay false; the position still follows the pointer), so a
// tap on a button never starts a stroke on the board beneath. The click itself runs in the
// frame that receives the release, before that frame's start and update steps; an error a
// listener throws is logged.
//
// Pointer notifications: components on a button's node that are also PointerHandlers hear
// what the pointer does to that button, in the frame it happens: down when a press begins on
// it, exit when the held pointer leaves the rectangle the button had at the press (so a button
// that shrinks while pressed keeps its press; down again if it comes back), up when the press
// ends (on it or elsewhere, after an exit too). A click needs the release within that same
// rectangle with no other button drawn over the point. A hovering mouse (PointerState::hovers)
// sends enter and exit as it comes over a button and leaves it; a press takes the hover, and the
// release hands it back.
#pragma once

#include <optional>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/scene_layout.h"

namespace engine {

class Button;

// The UI's pointer notifications for a button, for its node's components (press feedback).
class PointerHandler {
 public:
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}
  virtual void OnPointerEnter() {}
  virtual void OnPointerExit() {}

 protected:
  ~PointerHandler() = default;
};
class Engine;
struct PointerState;

class PointerButtons {
 public:
  // This frame's pointer, as the input source filled it; a press on a button is taken out.
  void Route(Engine& engine, PointerState& pointer);

  // The topmost button under `screen` (pixels, origin bottom left), or null (also when a
  // panel, a PointerTarget, is drawn over it).
  static Button* ButtonAt(Engine& engine, Vec2 screen);
  // True when a button or a panel is under `screen`: a press there is the UI's.
  static bool UiAt(Engine& engine, Vec2 screen);
  // The display point (pixels, origin bottom left) at the centre of the button's drawn
  // rectangle; none while the button is not shown.
  static std::optional<Vec2> CentreOf(Engine& engine, const Button& button);

  // True while a press that began on a button or a panel lasts.
  bool pressing() const { return captured_; }
  // A destroyed button is no longer the pressed one (its press still ends with the release).
  void Forget(const Button& button) {
    if (pressed_ == &button) pressed_ = nullptr;
    if (clicking_ == &button) clicking_ = nullptr;
    if (hovered_ == &button) hovered_ = nullptr;
  }
  // The button under a hovering mouse; null for none (or while a press lasts).
  const Button* hovered() const { return hovered_; }

  // A button that the pointer clicked, after its listeners ran.
  Sink<Button&> OnClicked{clicked_};

 private:
  void Hover(Engine& engine, const PointerState& pointer);

  Event<Button&> clicked_;
  Button* pressed_ = nullptr;
  Button* clicking_ = nullptr;  // while its listeners run
  Button* hovered_ = nullptr;   // under the hovering mouse
  WorldRect pressedRect_{};     // the pressed button's rectangle when the press began
  bool inside_ = false;         // the held pointer is still within pressedRect_
  bool captured_ = false;
};

}  // namespace engine
