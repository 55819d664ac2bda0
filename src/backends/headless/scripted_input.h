// Scripted input for headless runs: what a test or the bot driver says the pointer
// and the accelerometer did, folded into the next frame's input.
#pragma once

#include "engine/input.h"

namespace backends::headless {

class ScriptedInput : public engine::InputSource {
 public:
  // Screen coordinates in pixels, origin at the bottom left.
  void Down(engine::Vec2 screen) {
    hovers_ = false;
    down_ = true;
    holding_ = true;
    position_ = screen;
  }
  void Move(engine::Vec2 screen) { position_ = screen; }
  // A mouse moves there without a button held (a desktop's hover); a Down ends hovering.
  void Hover(engine::Vec2 screen) {
    position_ = screen;
    hovers_ = true;
  }
  void Up() {
    if (!holding_ && !down_) return;
    up_ = true;
    holding_ = false;
  }
  void SetAcceleration(engine::Vec3 g) { acceleration_ = g; }
  // The back key (Escape, Android's back) goes down; the next frame sees it once.
  void Back() { back_ = true; }
  bool holding() const { return holding_; }

  void Poll(engine::Input& input) override {
    input.pointer.down = down_;
    input.pointer.up = up_;
    input.pointer.held = holding_;
    input.pointer.position = position_;
    input.acceleration = acceleration_;
    input.back = back_;
    input.pointer.hovers = hovers_;
    down_ = up_ = back_ = false;
  }

 private:
  bool down_ = false;
  bool up_ = false;
  bool back_ = false;
  bool hovers_ = false;
  bool holding_ = false;
  engine::Vec2 position_;
  engine::Vec3 acceleration_{0, 0, -1};
};

}  // namespace backends::headless
