// BackNavigation: the way home. The back key (Escape on a desktop, the back key of a phone)
// and the HUD's home button go back to the lobby through the screen controller; from the
// lobby itself the key does nothing (closing the window quits). Play in the lobby then resumes
// the stored level, since a level always loads from the saved progress.
//
// Lives on the permanent screen. While a screen change is under way (from the controller's
// start event to its complete event) further requests are ignored: the controller neither
// queues nor guards its requests, and two changes at once would load two screens.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "scenes/scene_types.h"

class BackNavigation : public engine::Component {
 public:
  static inline BackNavigation* Instance = nullptr;

  // Its Update only reacts to the back key, which runs a frame by itself.
  BackNavigation() { SetUpdateEveryFrame(false); }

  // Where "back" leads from the content screen that is up (the lobby, or the gallery from a
  // replayed level; screens' builders set it); from that screen itself on to the lobby, and
  // from the lobby nowhere.
  SceneType homeScene = SceneType::LOBBY;

  // Goes back to the lobby unless it is already there or a change is under way; true when a
  // change was asked for. Nothing without an Instance or a screen controller.
  static bool GoBack();

  bool changing() const { return changing_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool Back();

  engine::Connection onStart_, onComplete_;
  bool changing_ = false;
};
