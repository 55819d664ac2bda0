/*
 * Edits a level's markers with the pointer, where a marker is a child node of the editor's
 * pointHolder and an active child is a shown one. Update converts the pointer to the holder's
 * local space, Press picks or shows a marker, and DragTo moves it until release. Save and Play
 * count the shown markers before doing anything else with the layout. selected_ is a plain pointer
 * to a child, so Reset and Load drop it before they let the editor change the markers.
 */
#include "gameplay/editor_tool.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "gameplay/level_editor_manager.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"

void EditorTool::Awake() { Instance = this; }

void EditorTool::OnDestroy() {
  // Another tool may have registered itself since, and its registration must stay.
  if (Instance == this) Instance = nullptr;
}

void EditorTool::Update() {
  if (!editor || !editor->pointHolder || !camera) return;
  const engine::PointerState& pointer = engine().input().pointer;
  if (pointer.down) Press(ToLocal(pointer.position));
  // The release frame drags as well, so the marker ends where the pointer was let go.
  if (dragging_ && (pointer.held || pointer.up)) DragTo(ToLocal(pointer.position));
  if (pointer.up) dragging_ = false;
}

engine::Vec2 EditorTool::ToLocal(engine::Vec2 screen) const {
  const engine::Vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
  const engine::Node& holder = *editor->pointHolder;
  const engine::Vec3 origin = holder.WorldPosition();
  // A zero scale is replaced by 1 to avoid dividing by zero. With the holder at x = 1 and scale 2,
  // world x = 5 becomes local x = 2.
  const float scale = holder.WorldScale() != 0 ? holder.WorldScale() : 1;
  return {(world.x - origin.x) / scale, (world.y - origin.y) / scale};
}

engine::Node* EditorTool::MarkerAt(engine::Vec2 local) const {
  engine::Node* best = nullptr;
  // Distances are compared squared, which needs no square root: a radius of 0.4 gives a limit of
  // 0.16. Starting from the limit rules out markers farther away.
  float bestDistance = pickRadius * pickRadius;
  for (const auto& child : editor->pointHolder->children()) {
    if (!child->activeSelf()) continue;
    const engine::Vec3 p = child->localPosition();
    const float dx = p.x - local.x, dy = p.y - local.y;
    const float d = dx * dx + dy * dy;
    if (d <= bestDistance) {  // the nearest; the later child on a tie, as it is drawn on top
      bestDistance = d;
      best = child.get();
    }
  }
  return best;
}

void EditorTool::Press(engine::Vec2 local) {
  if (engine::Node* marker = MarkerAt(local)) {
    selected_ = marker;
    const engine::Vec3 p = marker->localPosition();
    // Keeps the marker from jumping to the pointer: a marker at x = 1 pressed at 0.75 stores 0.25,
    // so moving the pointer to 2 puts it at 2.25.
    grab_ = {p.x - local.x, p.y - local.y};
    dragging_ = true;
    return;
  }
  // Tested after the markers, so one at the board's edge can still be grabbed from just outside
  // it.
  if (std::abs(local.x) > boardHalfSize || std::abs(local.y) > boardHalfSize) return;
  for (const auto& child : editor->pointHolder->children()) {
    if (child->activeSelf()) continue;
    child->SetActive(true);
    selected_ = child.get();
    // No offset here: the new marker is centred on the pointer, not on its earlier position.
    grab_ = {};
    dragging_ = true;
    DragTo(local);
    return;
  }
  Tell("No free marker left: hide one first", true);
}

void EditorTool::DragTo(engine::Vec2 local) {
  if (!selected_) return;
  const float h = boardHalfSize;
  // The marker's centre is clamped, not the pointer: with a half size of 4, a pointer at 3.9 and
  // an offset of 0.3 give 4, not 4.2.
  selected_->SetLocalPosition(
      {std::clamp(local.x + grab_.x, -h, h), std::clamp(local.y + grab_.y, -h, h), 0});
}

std::size_t EditorTool::ShownCount() const {
  if (!editor || !editor->pointHolder) return 0;
  const auto& children = editor->pointHolder->children();
  return static_cast<std::size_t>(std::count_if(children.begin(), children.end(),
                                                [](const auto& c) { return c->activeSelf(); }));
}

void EditorTool::HideSelected() {
  if (!editor || !editor->pointHolder) return;
  // A selected marker that is no longer shown does not count; the loop below then runs to the end,
  // so the last shown child wins.
  engine::Node* target = selected_ && selected_->activeSelf() ? selected_ : nullptr;
  if (!target) {
    for (const auto& child : editor->pointHolder->children())
      if (child->activeSelf()) target = child.get();
  }
  if (target) target->SetActive(false);
  selected_ = nullptr;
  dragging_ = false;
}

void EditorTool::Reset() {
  selected_ = nullptr;
  dragging_ = false;
  if (!editor) return;
  editor->ResetData();
  // The board keeps the level's own question picture, without markers; a level without one
  // shows the placeholder card with the board's corners and size, not a bare square.
  if (editor->questionImage) {
    const bool own = editor->levelData && !editor->levelData->questionSprite.empty();
    editor->questionImage->sprite =
        own ? editor->levelData->questionSprite
            : engine::Sprite{kPlaceholderPicture, 2 * boardHalfSize, 2 * boardHalfSize};
  }
}

void EditorTool::Load() {
  selected_ = nullptr;
  dragging_ = false;
  if (editor) editor->LoadData();
}

bool EditorTool::Save() {
  if (!editor || !editor->levelData) return false;
  if (ShownCount() == 0) {
    Tell(kNothingToSave, true);
    return false;
  }
  try {
    // An exception from the save is turned into a notice and a false result, so it does not reach
    // the caller.
    editor->SaveData();
  } catch (const std::exception& e) {
    Tell(std::string("Cannot save: ") + e.what(), true);
    return false;
  }
  const std::string where = editor->levelFile.empty() ? "the level" : editor->levelFile.string();
  Tell("Saved " + std::to_string(editor->levelData->positions.size()) + " markers to " + where,
       false);
  return true;
}

// Fills a copy, so playing a layout leaves the editor's levelData as it was. The caller must have
// checked editor and pointHolder, as Play does.
LevelData EditorTool::Captured() const {
  LevelData level = editor->levelData ? *editor->levelData : LevelData{};
  level.ResetData();
  for (const auto& child : editor->pointHolder->children()) {
    if (!child->activeSelf()) continue;
    const engine::Vec3 p = child->localPosition();
    level.positions.push_back({p.x, p.y});
  }
  return level;
}

bool EditorTool::Play() {
  if (!editor || !editor->pointHolder) return false;
  if (ShownCount() == 0) {
    Tell(kNothingToPlay, true);
    return false;
  }
  // onPlay is an std::function, and calling an empty one would throw.
  if (!onPlay) {
    Tell("Cannot play: no game to play the level in", true);
    return false;
  }
  onPlay(Captured());
  return true;
}

// Each message goes to both the log and the listeners; `fault` picks the log level and is passed
// on.
void EditorTool::Tell(const std::string& message, bool fault) const {
  if (fault)
    engine::Log::Warning(message);
  else
    engine::Log::Info(message);
  notice_.Raise(message, fault);
}
