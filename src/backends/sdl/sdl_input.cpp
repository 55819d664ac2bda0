#include "backends/sdl/sdl_input.h"

#include <SDL.h>

namespace backends::sdl {

bool SdlInput::HandleEvent(const SDL_Event& event) {
  const float height = static_cast<float>(display_.height);
  auto fromMouse = [height](int x, int y) {
    return engine::Vec2{static_cast<float>(x), height - static_cast<float>(y)};
  };
  auto fromFinger = [this, height](float x, float y) {
    return engine::Vec2{x * static_cast<float>(display_.width), height - y * height};
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return false;
      if (owner_ == Source::None) Press(Source::Mouse, fromMouse(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return false;
      if (owner_ == Source::Mouse) Lift(fromMouse(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      if (owner_ != Source::Touch) {
        position_ = fromMouse(event.motion.x, event.motion.y);
        mouseHovers_ = true;
      }
      return true;
    case SDL_FINGERDOWN:
      if (owner_ != Source::None) return true;
      finger_ = event.tfinger.fingerId;
      mouseHovers_ = false;  // a finger leaves nothing hovering when it lifts
      Press(Source::Touch, fromFinger(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      if (owner_ == Source::Touch && event.tfinger.fingerId == finger_)
        position_ = fromFinger(event.tfinger.x, event.tfinger.y);
      return true;
    case SDL_FINGERUP:
      if (owner_ == Source::Touch && event.tfinger.fingerId == finger_)
        Lift(fromFinger(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_KEYDOWN:
      if (event.key.repeat != 0 || (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
        return false;
      if (event.key.keysym.sym != SDLK_ESCAPE && event.key.keysym.sym != SDLK_AC_BACK)
        return false;
      back_ = true;
      return true;
    default:
      return false;
  }
}

void SdlInput::Press(Source source, engine::Vec2 position) {
  owner_ = source;
  down_ = true;
  holding_ = true;
  position_ = position;
}

void SdlInput::Lift(engine::Vec2 position) {
  owner_ = Source::None;
  up_ = true;
  holding_ = false;
  position_ = position;
}

void SdlInput::Release() {
  if (owner_ != Source::None) Lift(position_);
}

void SdlInput::Poll(engine::Input& input) {
  input.pointer.down = down_;
  input.pointer.up = up_;
  input.pointer.held = holding_;
  input.pointer.position = position_;
  input.pointer.hovers = mouseHovers_ && owner_ != Source::Touch;
  input.back = back_;
  down_ = up_ = back_ = false;
}

}  // namespace backends::sdl
