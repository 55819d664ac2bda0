#include "gameplay/level_editor_manager.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/node.h"
#include "engine/ui.h"
#include "gameplay/level_pack.h"

void LevelEditorManager::ResetData() {
  if (questionImage) questionImage->sprite = {};
  if (answerImage) answerImage->sprite = {};
  if (!pointHolder) return;
  for (const auto& child : pointHolder->children()) child->SetActive(false);
}

void LevelEditorManager::LoadData() {
  if (!levelData) return;
  if (questionImage) questionImage->sprite = levelData->questionSprite;
  if (answerImage) answerImage->sprite = levelData->answerSprite;
  if (!pointHolder) return;
  const auto& positions = levelData->positions;
  std::size_t i = 0;
  for (const auto& child : pointHolder->children()) {
    if (i < positions.size()) {
      child->SetActive(true);
      child->SetLocalPosition({positions[i].x, positions[i].y, 0});
    } else {
      child->SetActive(false);
    }
    ++i;
  }
}

void LevelEditorManager::SaveData() {
  if (!levelData) return;
  // Captured into a copy and committed after the file is written: a refused save (a marker
  // off the picture, a full disk) leaves both the asset and its file as they were.
  LevelData captured = *levelData;
  captured.ResetData();
  if (pointHolder) {
    for (const auto& child : pointHolder->children()) {
      if (!child->activeSelf()) continue;
      const engine::Vec3 p = child->localPosition();
      captured.positions.push_back({p.x, p.y});
    }
  }
  if (!levelFile.empty()) SaveLevelFile(levelFile, captured);
  levelData->positions = std::move(captured.positions);
}

int LevelEditorManager::MarkersFor(const LevelData& level) {
  return static_cast<int>(
      std::min<std::size_t>(std::max<std::size_t>(kMinMarkers, level.positions.size()), INT32_MAX));
}
