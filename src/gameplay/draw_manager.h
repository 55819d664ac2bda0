// DrawManager: turns the single pointer's drag into a stroke. Each frame it reads the
// pointer, moves the cursor body under it, feeds the line, and raises the stroke's events:
// start, one cursor-enter per touched body, end. It knows nothing of levels or scoring.
//
// Frame order of one Update (pinned by tests, listeners rely on it):
//   1. inactive: nothing;
//   2. pointer went down: show cursor, show line, raise start, clear the line, UpdateLine();
//   3. pointer went up: raise end (the finished stroke is still recorded), clear and hide
//      the line, hide the cursor;
//   4. pointer held (also in the down frame, so UpdateLine() runs twice then): UpdateLine().
// Contacts of the cursor arrive later in the frame, in the engine's contact step.
// Up and held count only within a stroke that began here with a down.
//
// While an overlay holds the engine's pointer capture (an ad break) the pointer is ignored: a
// stroke in progress when it comes ends there as if released, but raises cancel instead of end
// (it solves nothing), and a press still held when the overlay goes draws nothing until the
// next down.
//
// The cursor is referenced, not owned; it must be created before this component (so that a
// screen unload destroys this one first and the unsubscription finds it alive). One line
// instance is made at start and reused for every stroke.
#pragma once

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/event.h"

namespace engine {
class Camera;
class Node;
}  // namespace engine
class DrawCursor;
class DrawLine;

class DrawManager : public engine::Component {
 private:
  engine::Event<engine::Node&> cursorEnter_;
  engine::Event<> drawStart_;
  engine::Event<> drawEnd_;
  engine::Event<> drawCancel_;

 public:
  // Update follows the pointer only: frames need not keep running for it.
  DrawManager() { SetUpdateEveryFrame(false); }
  // Scene data.
  engine::Camera* mainCamera = nullptr;  // screen -> world for the pointer
  DrawCursor* drawCursor = nullptr;
  engine::Template drawLineTemplate;  // carries a DrawLine; one instance is made at start

  DrawLine* currentLine = nullptr;  // the instance's line, reused for every stroke

  const engine::Sink<engine::Node&> OnCursorEnterEvent{cursorEnter_};  // the touched body's node
  const engine::Sink<> OnDrawStartEvent{drawStart_};
  const engine::Sink<> OnDrawEndEvent{drawEnd_};
  const engine::Sink<> OnDrawCancelEvent{drawCancel_};  // a stroke taken away by an overlay

  bool isActive = false;  // while false the pointer is ignored entirely

  // Stores `active` and hides the cursor whatever `active` is; the line is left alone.
  void SetActive(bool active);
  // Moves the cursor to the pointer and offers the pointer's position to the line.
  void UpdateLine();

  // The line instance's node (null before start).
  engine::Node* lineObject() const { return lineObject_; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnCursorEnter(engine::Node& target);
  void ShowCursor(bool shown);

  void EndStroke();

  engine::Node* lineObject_ = nullptr;
  bool drawing_ = false;  // a stroke began with a down and has not ended
  engine::Connection onContact_;
};
