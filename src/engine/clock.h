// The engine's clocks. Game time advances by the real frame delta times the time
// scale and stands still at scale 0; real time ignores the scale.
#pragma once

#include <cstdint>

namespace engine {

struct Clock {
  double time = 0;           // game clock, seconds since start
  double realTime = 0;       // unscaled clock
  float deltaTime = 0;       // this frame's game delta
  float realDeltaTime = 0;   // this frame's real delta
  float timeScale = 1;
  std::uint64_t frameCount = 0;  // frames run so far; the current frame's number

  void Advance(float realDelta) {
    ++frameCount;
    realDeltaTime = realDelta;
    deltaTime = realDelta * timeScale;
    realTime += realDelta;
    time += static_cast<double>(deltaTime);
  }
};

}  // namespace engine
