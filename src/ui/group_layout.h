// GroupLayout: arranges the shown children of its node in a centred row or column.
//
// Neighbouring centres are Spacing apart; with a positive Spacing the first child ends
// rightmost (HORIZONTAL) or topmost (VERTICAL). Each child first snaps its local y to the
// row's starting offset, then moves to its place over 0.3 s with an out-back curve, the
// children starting 0.1 s apart. Hidden children are neither counted nor moved. It arranges
// once when it starts.
//
// Constructed to keep updating (meant for rows whose children change), it checks in every
// frame and arranges again when the shown children, Spacing or LayoutType differ from the
// last arrangement, first stopping that arrangement's animations. Arranging in every frame
// regardless would never let the row settle: each pass snaps every child's y back to the
// starting offset, after the moves of the passes before it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace engine {
class Node;
}

enum class LayoutType : int32_t { NONE = 0, HORIZONTAL = 1, VERTICAL = 2 };

class GroupLayout : public engine::Component {
 public:
  // `isUpdate` (scene data): arrange again in every frame.
  // Update arranges again when the shown children changed, which happens in frames that run
  // anyway: frames need not keep running for it.
  explicit GroupLayout(bool isUpdate = false) : m_IsUpdate(isUpdate) { SetUpdateEveryFrame(false); }

  // Scene data.
  float Spacing = 0.0f;
  ::LayoutType LayoutType = ::LayoutType::NONE;  // NONE turns the layout off

  // The children taken in the last arrangement, in child order.
  std::vector<engine::Node*> childList;

  void UpdatePosition();

  void Start() override;
  void Update() override;

 private:
  std::int64_t TweenId() const { return reinterpret_cast<std::intptr_t>(this); }

  bool m_IsUpdate = false;
  // What the last arrangement was made for.
  bool arranged_ = false;
  float arrangedSpacing_ = 0.0f;
  ::LayoutType arrangedType_ = ::LayoutType::NONE;
  std::vector<engine::Node*> shown_;  // scratch for the per-frame check
};
