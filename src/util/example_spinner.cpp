/*
 * Steps a dot round a circle, working out each position from the running count in step_, so
 * rounding errors do not add up.
 */
#include "util/example_spinner.h"

#include <cmath>
#include <numbers>

#include "engine/node.h"

void ExampleSpinner::Awake() { Instance = this; }

void ExampleSpinner::Start() {
  PlaceDot();
  StartRoutine(Spin());
}

void ExampleSpinner::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

engine::Routine ExampleSpinner::Spin() {
  while (steps > 0) {
    co_await engine::WaitForRealSeconds(stepSeconds);
    ++step_;
    PlaceDot();
    // With 8 steps this raises 1 at step 8 and 2 at step 16.
    if (step_ % steps == 0) turn_.Raise(step_ / steps);
  }
}

void ExampleSpinner::PlaceDot() {
  if (!dot || steps <= 0) return;
  // With 8 steps, step 10 leaves remainder 2, a quarter turn, which puts the dot at the top.
  const double angle = 2 * std::numbers::pi * (step_ % steps) / steps;
  dot->SetLocalPosition({static_cast<float>(radius * std::cos(angle)),
                         static_cast<float>(radius * std::sin(angle)), 0});
}
