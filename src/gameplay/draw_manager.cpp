/*
 * Turns pointer input into strokes on one reusable line instance. Start creates the line and
 * subscribes to the cursor's contacts; Update then opens, extends and closes the stroke, with
 * drawing_ carrying its state from frame to frame. End and cancel are raised before EndStroke, so
 * listeners can still read the recorded points.
 */
#include "gameplay/draw_manager.h"

#include "gameplay/draw_cursor.h"
#include "gameplay/draw_line.h"
#include "engine/camera.h"
#include "engine/node.h"

using CursorListener = engine::Delegate<void(engine::Node&)>;

void DrawManager::Start() {
  if (drawLineTemplate) {
    engine::Node& line = engine().Instantiate(drawLineTemplate, node());
    lineObject_ = &line;
    currentLine = line.GetComponentInChildren<DrawLine>();
    line.SetActive(false);
  }
  if (drawCursor)
    onContact_ = engine::Connection(drawCursor->OnContact,
                                    CursorListener::Bind<&DrawManager::OnCursorEnter>(this));
}

void DrawManager::OnDestroy() { onContact_.Reset(); }

void DrawManager::SetActive(bool active) {
  isActive = active;
  ShowCursor(false);
}

void DrawManager::Update() {
  if (!isActive) return;
  const engine::PointerState& pointer = engine().input().pointer;
  if (engine().pointerCaptured()) {
    if (drawing_) {
      // Cleared at once, so cancel is raised once per stroke however many frames the capture
      // lasts.
      drawing_ = false;
      drawCancel_.Raise();
      EndStroke();
    }
    return;
  }
  if (pointer.down) {
    drawing_ = true;
    ShowCursor(true);
    if (lineObject_) lineObject_->SetActive(true);
    drawStart_.Raise();
    if (currentLine) currentLine->ResetLine();
    // The line was just emptied, so this first point is recorded whatever the spacing.
    UpdateLine();
  }
  if (pointer.up && drawing_) {
    drawing_ = false;
    // Listeners may switch drawing off here; the stroke is still cleared below.
    drawEnd_.Raise();
    EndStroke();
  }
  // After a release above, drawing_ is already false, so no point lands on the cleared line.
  if (pointer.held && drawing_) UpdateLine();
}

void DrawManager::EndStroke() {
  if (currentLine) currentLine->ResetLine();
  if (lineObject_) lineObject_->SetActive(false);
  ShowCursor(false);
}

void DrawManager::UpdateLine() {
  // Without a camera or a line the cursor stays where it is too.
  if (!mainCamera || !currentLine) return;
  const engine::Vec2 screen = engine().input().pointer.position;
  const engine::Vec3 world = mainCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
  if (drawCursor) drawCursor->node().SetWorldPosition({world.x, world.y, 0});
  currentLine->UpdateLine({world.x, world.y});
}

void DrawManager::OnCursorEnter(engine::Node& target) { cursorEnter_.Raise(target); }

void DrawManager::ShowCursor(bool shown) {
  if (drawCursor) drawCursor->node().SetActive(shown);
}
