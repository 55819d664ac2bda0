// The headless host: the host core (src/engine/host_core.h) with scripted input and the
// headless service set, driven by whole frames of exact time. Tests, the bot driver and the
// headless demo all run the system through it, so the same inputs always give the same
// outputs. Its sibling, the desktop host, stands on the same core with real time.
#pragma once

#include <cmath>
#include <memory>

#include "backends/headless/headless_services.h"
#include "backends/headless/scripted_input.h"
#include "engine/engine.h"
#include "engine/host_core.h"
#include "engine/preferences.h"

namespace backends::headless {

class HeadlessHost {
 public:
  static constexpr float kFrame = 1.0f / 60;

  // Without a store the host keeps preferences in memory.
  explicit HeadlessHost(std::unique_ptr<engine::Preferences> prefs = nullptr)
      : core_(std::move(prefs)), engine(core_.engine()) {
    core_.SetInputSource(&input);
    core_.Bind(services);
  }

  // One frame: due service answers and audio time first, then the engine's frame.
  void Frame(float realDelta = kFrame) { core_.Frame(realDelta); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Whole frames of 1/60 s covering `seconds` (at least one).
  void Seconds(float seconds) {
    const int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-4f));
    Frames(frames < 1 ? 1 : frames);
  }

  engine::HostCore& core() { return core_; }
  engine::Preferences& prefs() { return core_.prefs(); }

  // Declared before the core, so the engine (and every component) goes first.
  HeadlessServices services;
  ScriptedInput input;

 private:
  engine::HostCore core_;

 public:
  engine::Engine& engine;
};

}  // namespace backends::headless
