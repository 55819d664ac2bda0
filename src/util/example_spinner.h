// ExampleSpinner: the template for new components. A loading spinner that moves a
// dot around a circle one step at a time on the real clock, so it keeps turning while
// the game clock stands still, and raises OnTurn after every full turn.
//
// What it shows: fields that the scene builder sets before Awake, a class-wide
// Instance set on creation and cleared on destruction, a routine started in Start
// (stopped by the engine when the node is hidden or destroyed), and an event that
// others subscribe to: the Event is private, so only the spinner raises it, and others
// get its Sink (subscribe with an engine::Connection, which lets go when it is reset or
// destroyed).
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Node;
}

class ExampleSpinner : public engine::Component {
 private:
  engine::Event<int> turn_;

 public:
  static inline ExampleSpinner* Instance = nullptr;

  // Scene data.
  engine::Node* dot = nullptr;  // moved around the circle
  float radius = 0.5f;
  int steps = 8;               // positions per turn
  float stepSeconds = 0.125f;  // real time per step

  const engine::Sink<int> OnTurn{turn_};  // the number of full turns so far

  int step() const { return step_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine Spin();
  void PlaceDot();
  int step_ = 0;
};
