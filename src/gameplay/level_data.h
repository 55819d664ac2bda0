// A level asset: the two pictures of a level and the positions of its hidden points.
//
// Positions are local to the board's point holder (world units, the holder sits at the
// centre of the pictures). Their order is the order in which the board places its markers;
// their count is the level's number of points.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ui.h"

struct LevelData {
  engine::Sprite questionSprite;  // shown while the level is played
  engine::Sprite answerSprite;    // shown once it is solved
  std::vector<engine::Vec2> positions;

  // Empties `positions`; the pictures stay. The editor captures new positions after it.
  void ResetData();
};
