// StrokeFeedback: the board's answer to a stroke that did not solve. The board gives a short
// shake, the soft miss cue plays (with its haptic while vibration is on), and a stroke that
// came close — at least 40 % of the markers, but not more than half — shows the toast
// "Almost!" (raised as a notice; the app shows it in the toast). The solve rule itself stays with
// GameManager; this only listens.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {
class Node;
}
class GameManager;

class StrokeFeedback : public engine::Component {
 private:
  engine::Event<const std::string&> notice_;

 public:
  static constexpr const char* kAlmostText = "Almost!";

  // Scene data.
  GameManager* gameManager = nullptr;
  engine::Node* board = nullptr;  // the node that shakes; it rests at its position at start
  float shakeDistance = 0.15f;    // world units to each side
  float shakeSeconds = 0.24f;     // the whole shake: four strokes there and back

  // True for a stroke that touched `touched` of `total` markers and came close: at least
  // 40 % of them and not more than half.
  static bool IsAlmost(int32_t touched, int32_t total);

  // A word for the player ("Almost!"); the screen's builder shows it in the toast.
  const engine::Sink<const std::string&> OnNotice{notice_};

  int32_t misses() const { return misses_; }  // strokes answered since start

  void Start() override;
  void OnDestroy() override;

 private:
  void OnStrokeMissed(int32_t touched, int32_t total);
  void Shake();

  engine::Connection onMissed_;
  engine::Vec3 rest_{};
  int32_t misses_ = 0;
};
