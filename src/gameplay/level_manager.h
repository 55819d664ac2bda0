// LevelManager: the ordered level catalogue of the gameplay screen. Index 0 is the first
// level; the play controller wraps its index after the last one, this class never does.
//
// The catalogue is a LevelStore: its size is known from the start, a level's file is read
// when the level is asked for (and the next one can be fetched ahead on a worker thread).
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "gameplay/level_data.h"
#include "gameplay/level_store.h"

class LevelManager : public engine::Component {
 public:
  // Set when the component is created, so it is there before any component starts.
  static inline LevelManager* Instance = nullptr;

  // Scene data: the catalogue in play order.
  LevelStore levelDatas;

  // levelDatas[level], read from its file if it is not in memory yet. The index must lie
  // within the catalogue: nothing is clamped or wrapped here; an index outside it throws
  // std::out_of_range (keeping it in range is the caller's duty). A level file that cannot
  // be used throws LevelPackError naming the file.
  const LevelData& GetLevelData(int32_t level) const;

  void Awake() override;
  void OnDestroy() override;
};
