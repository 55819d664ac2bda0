// EditorTool: the level author's hands on the authoring screen. It reads the pointer each
// frame and works on the level editor's markers:
//   - a press on a shown marker grabs it, and dragging moves it (kept on the board);
//   - a press on the board away from every marker shows the first hidden marker there
//     (and keeps it under the pointer while the press lasts);
//   - HideSelected hides the grabbed marker, or the last shown one when none is grabbed;
//   - Reset, Load and Save run the editor's operations; Play runs the layout on screen in
//     the game at once, through `onPlay`.
// A save or a play with no shown marker is refused: a level without points cannot be
// solved. Refusals and failed saves are logged and raised as a notice (OnNotice), which the
// authoring app shows in a toast; nothing is changed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "gameplay/level_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {
class Camera;
class Node;
}  // namespace engine
class LevelEditorManager;

class EditorTool : public engine::Component {
 private:
  engine::Event<const std::string&, bool> notice_;

 public:
  // Update follows the pointer only: frames need not keep running for it.
  EditorTool() { SetUpdateEveryFrame(false); }
  static inline EditorTool* Instance = nullptr;

  static constexpr const char* kNothingToSave = "Cannot save: the level has no shown markers";
  // What Reset shows for a level that has no question picture of its own.
  static constexpr const char* kPlaceholderPicture = "editor_placeholder";
  static constexpr const char* kNothingToPlay = "Cannot play: the level has no shown markers";

  // Scene data.
  LevelEditorManager* editor = nullptr;
  engine::Camera* camera = nullptr;
  float pickRadius = 0.4f;  // how near a marker's centre a press grabs it (world units)
  float boardHalfSize = 4;  // presses within this square around the holder add markers
  // Runs a level in the game (the authoring app loads the gameplay screen with it).
  std::function<void(const LevelData&)> onPlay;

  // What the author is told (the message, and whether it is a fault rather than news).
  const engine::Sink<const std::string&, bool> OnNotice{notice_};

  engine::Node* selected() const { return selected_; }
  std::size_t ShownCount() const;

  void HideSelected();
  void Reset();
  void Load();
  bool Save();  // true when the level was captured (and written to its file)
  bool Play();  // true when the level was handed to onPlay

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Vec2 ToLocal(engine::Vec2 screen) const;
  void Press(engine::Vec2 local);
  void DragTo(engine::Vec2 local);
  engine::Node* MarkerAt(engine::Vec2 local) const;
  LevelData Captured() const;
  void Tell(const std::string& message, bool fault) const;

  engine::Node* selected_ = nullptr;
  bool dragging_ = false;
  engine::Vec2 grab_;  // marker position minus pointer position at the press
};
