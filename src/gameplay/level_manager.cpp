/*
 * Publishes the level catalogue through a static pointer and checks indexes before lookup.
 */
#include "gameplay/level_manager.h"

#include <cstddef>
#include <stdexcept>
#include <string>

void LevelManager::Awake() { Instance = this; }

void LevelManager::OnDestroy() {
  // Another manager may have replaced this one; its pointer must stay.
  if (Instance == this) Instance = nullptr;
}

const LevelData& LevelManager::GetLevelData(int32_t level) const {
  // Checked before the cast, which would turn -1 into a huge index.
  if (level < 0)
    throw std::out_of_range("level index " + std::to_string(level) + " outside a catalogue of " +
                            std::to_string(levelDatas.size()));
  return levelDatas.Get(static_cast<std::size_t>(level));
}
