// What the gallery shows of a catalogue: one tile per level, and the answer pictures of the
// levels solved so far (the first pass, in order, as many as the stored level number says),
// read now unless they were played before. A solved level whose file cannot be read has no
// picture, so its tile stays locked: the fault is logged with the file, and the notice for
// the first such level comes back for the player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "gameplay/level_store.h"

struct GalleryPictures {
  int levelCount = 0;
  std::vector<std::optional<engine::Sprite>> solved;  // one entry per solved level
  std::string fault;  // "Level 02 could not be loaded: balloon.json", or empty
};

// `gameLevel` is the stored level number (GameManager::kGameLevelKey): the levels before it
// are solved, never more than the catalogue holds.
GalleryPictures ReadGalleryPictures(const LevelStore& levels, int32_t gameLevel);
