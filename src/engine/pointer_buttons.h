// Buttons pressed with the pointer: a button is clicked when the pointer goes down on it and
// comes up on it again; the button under the pointer is the topmost shown one whose drawn
// rectangle holds the point. The engine routes the pointer through here in the input step of
// every frame, whatever the host, so a headless press clicks exactly as a mouse does. A press
// that begins on a button belongs to it until released: components see no press for it, so a
// tap on a button never starts a stroke beneath. UI groups, hovering and the PointerHandler
// notifications: docs/engine.md, "Buttons and the pointer".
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
