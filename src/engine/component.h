// Components: the behaviour attached to scene nodes.
//
// Lifecycle, in the order the engine calls it:
//   Awake()               when the component is created (for components made by a
//                         screen builder or a template: after the whole builder ran,
//                         so fields wired by the builder are set);
//   Start()               before its first Update, in the frame step "start", once
//                         its node is shown in the hierarchy;
//   Update()              every frame while its node is shown in the hierarchy;
//                         a host that sleeps while nothing is due (the desktop one)
//                         keeps running frames for a shown component that overrides
//                         Update, unless it says with SetUpdateEveryFrame(false) that
//                         its Update only reacts to input or to changes made in the
//                         frames that run anyway;
//   OnContactBegin(other) when a collider of its node begins touching `other`;
//   OnApplicationPause(p) when the app is paused (true) or resumed (false);
//   OnApplicationQuit()   when the app quits;
//   OnDestroy()           when it is destroyed (with its node or its screen).
// Routines and delayed calls run on a component and stop when it is destroyed;
// hiding its node stops its routines too (they do not come back when it is shown).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/routine.h"

namespace engine {

class Engine;
class Node;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update();  // the base one does nothing (and tells the engine so)
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnContactBegin(Node& /*other*/) {}

  Node& node() const { return *node_; }
  Engine& engine() const { return *engine_; }
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }

  // Starts a routine on this component: it runs at once up to its first wait.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Delayed calls on the game clock, named so that they can be cancelled.
  void Invoke(std::string name, float seconds, std::function<void()> call);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // Whether frames must keep running for this component's Update while it is shown, even
  // when nothing else is due. True by default for a component that overrides Update, so a
  // component that animates by time in Update keeps moving on a host that sleeps; one whose
  // Update only reacts to input or to changes others make (and each frame in which anything
  // happened is followed by one more) sets false. ParticleEffect sets it while it plays.
  void SetUpdateEveryFrame(bool everyFrame) { updateEveryFrame_ = everyFrame; }
  bool updateEveryFrame() const { return updateEveryFrame_ && !baseUpdate_; }

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  Engine* engine_ = nullptr;
  bool updateEveryFrame_ = true;
  bool baseUpdate_ = false;  // set by the base Update: the component has none of its own
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
};

}  // namespace engine
