/*
 * Turns SDL mouse, finger and key events into calls on one pointer latch, with positions in
 * display pixels. HandleEvent only feeds the latch, and Poll passes on what it gathered, so events
 * must be handled before a frame's Poll to count in that frame.
 */
#include "backends/sdl/sdl_input.h"

#include <SDL.h>

namespace backends::sdl {

bool SdlInput::HandleEvent(const SDL_Event& event) {
  const float height = static_cast<float>(display_.height);
  // Mouse positions need only the flip: at height 1080, y 100 becomes 980.
  auto fromMouse = [height](int x, int y) {
    return engine::Vec2{static_cast<float>(x), height - static_cast<float>(y)};
  };
  // Fractions are scaled first: on a 1920 by 1080 display, (0.5, 0.25) becomes (960, 810).
  auto fromFinger = [this, height](float x, float y) {
    return engine::Vec2{x * static_cast<float>(display_.width), height - y * height};
  };
  using Source = engine::PointerLatch::Source;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can repeat a touch as a mouse event; taking both would give the latch one finger as
      // two sources.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return false;
      latch_.Press(Source::Mouse, fromMouse(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return false;
      latch_.Lift(Source::Mouse, fromMouse(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      latch_.Move(Source::Mouse, fromMouse(event.motion.x, event.motion.y));
      return true;
    case SDL_FINGERDOWN:
      latch_.Press(Source::Touch, fromFinger(event.tfinger.x, event.tfinger.y),
                   event.tfinger.fingerId);
      return true;
    case SDL_FINGERMOTION:
      latch_.Move(Source::Touch, fromFinger(event.tfinger.x, event.tfinger.y),
                  event.tfinger.fingerId);
      return true;
    case SDL_FINGERUP:
      latch_.Lift(Source::Touch, fromFinger(event.tfinger.x, event.tfinger.y),
                  event.tfinger.fingerId);
      return true;
    case SDL_KEYDOWN:
      // A held key keeps sending this event; skipping repeats makes one hold go back once.
      if (event.key.repeat != 0 || (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
        return false;
      if (event.key.keysym.sym != SDLK_ESCAPE && event.key.keysym.sym != SDLK_AC_BACK) return false;
      latch_.Back();
      return true;
    default:
      return false;
  }
}

void SdlInput::Poll(engine::Input& input) { latch_.Poll(input); }

}  // namespace backends::sdl
