// The headless host: an engine with scripted input, the headless service set and a
// preferences store, driven by whole frames of exact time. Tests, the bot driver and
// the headless demo all run the system through it, so the same inputs always give the
// same outputs.
#pragma once

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "backends/headless/scripted_input.h"
#include "backends/headless/services.h"
#include "engine/preferences.h"

namespace engine {

class HeadlessHost {
 public:
  static constexpr float kFrame = 1.0f / 60;

  // Without a store the host keeps preferences in memory.
  explicit HeadlessHost(std::unique_ptr<Preferences> prefs = nullptr)
      : prefs_(prefs ? std::move(prefs) : std::make_unique<MemoryPreferences>()) {
    engine.SetInputSource(&input);
    engine.SetServices(services.services());
    engine.SetPreferences(prefs_.get());
  }

  // One frame: due service answers and audio time first, then the engine's frame.
  void Frame(float realDelta = kFrame) {
    services.Advance(realDelta);
    engine.Frame(realDelta);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Whole frames of 1/60 s covering `seconds` (at least one).
  void Seconds(float seconds) {
    const int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-4f));
    Frames(frames < 1 ? 1 : frames);
  }

  Preferences& prefs() { return *prefs_; }

  // Declared in this order so the engine (and every component) goes first.
  HeadlessServices services;
  ScriptedInput input;

 private:
  std::unique_ptr<Preferences> prefs_;

 public:
  Engine engine;
};

}  // namespace engine
