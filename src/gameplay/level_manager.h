// LevelManager: the ordered level catalogue of the gameplay screen. Index 0 is the first
// level; the play controller wraps its index after the last one, this class never does.
#pragma once

#include <cstdint>
#include <vector>

#include "gameplay/level_data.h"
#include "engine/component.h"

class LevelManager : public engine::Component {
 public:
  // Set when the component is created, so it is there before any component starts.
  static inline LevelManager* Instance = nullptr;

  // Scene data: the catalogue in play order.
  std::vector<LevelData> levelDatas;

  // levelDatas[level]. The index must lie within the catalogue: nothing is clamped or
  // wrapped here; an index outside it throws std::out_of_range (keeping it in range is the
  // caller's duty).
  const LevelData& GetLevelData(int32_t level) const;

  void Awake() override;
  void OnDestroy() override;
};
