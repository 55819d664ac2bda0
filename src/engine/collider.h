// A circle collider on a node. It takes part in contacts while its node is shown in
// the hierarchy; a moving collider (the drawing cursor) is tested along the whole
// path it travelled since the previous frame, so a fast stroke touches everything it
// passed over. Each beginning contact reaches OnContactBegin of the components of
// both nodes, once, in the order along the path.
#pragma once

#include "engine/component.h"
#include "engine/contacts.h"

namespace engine {

class CircleCollider : public Component {
 public:
  explicit CircleCollider(float radius = 0.5f, bool moving = false)
      : radius_(radius), moving_(moving) {}

  float radius() const { return radius_; }
  void SetRadius(float radius);
  bool moving() const { return moving_; }
  ColliderId id() const { return id_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class Engine;
  float radius_;
  bool moving_;
  bool wasEnabled_ = false;
  ColliderId id_;
};

}  // namespace engine
