#include "engine/pointer_latch.h"

namespace engine {

bool PointerLatch::Press(Source source, Vec2 position, std::int64_t finger) {
  if (owner_ != Source::None || source == Source::None) return false;
  owner_ = source;
  finger_ = finger;
  down_ = true;
  // A finger leaves nothing hovering when it lifts; a mouse stays where it pressed.
  mouseHovers_ = source == Source::Mouse;
  position_ = position;
  return true;
}

bool PointerLatch::Move(Source source, Vec2 position, std::int64_t finger) {
  switch (source) {
    case Source::Mouse:  // a mouse shows where it is, held or not, unless a finger holds
      if (owner_ == Source::Touch) return false;
      mouseHovers_ = true;
      break;
    case Source::Touch:
      if (owner_ != Source::Touch || finger != finger_) return false;
      break;
    case Source::None:
      return false;
  }
  position_ = position;
  return true;
}

bool PointerLatch::Lift(Source source, Vec2 position, std::int64_t finger) {
  if (owner_ == Source::None || owner_ != source) return false;
  if (source == Source::Touch && finger != finger_) return false;
  owner_ = Source::None;
  up_ = true;
  position_ = position;
  return true;
}

void PointerLatch::Release() {
  if (owner_ != Source::None) Lift(owner_, position_, finger_);
}

void PointerLatch::Poll(Input& input) {
  input.pointer.down = down_;
  input.pointer.up = up_;
  input.pointer.held = owner_ != Source::None;
  input.pointer.position = position_;
  input.pointer.hovers = mouseHovers_ && owner_ != Source::Touch;
  input.back = back_;
  down_ = up_ = back_ = false;
}

}  // namespace engine
