/*
 * Builds the gallery's data in one pass from catalogue index 0, so a level that fails to load
 * costs only its own picture and the pass goes on.
 */
#include "gameplay/gallery_pictures.h"

#include <algorithm>
#include <cstddef>

#include "engine/log.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_pack.h"

GalleryPictures ReadGalleryPictures(const LevelStore& levels, int32_t gameLevel) {
  GalleryPictures pictures;
  pictures.levelCount = static_cast<int>(std::min<std::size_t>(levels.size(), INT32_MAX));
  // Subtracting in 64 bits: a stored minimum int must not wrap to a large count.
  const int solvedCount = static_cast<int>(
      std::clamp<int64_t>(int64_t{gameLevel} - 1, 0, int64_t{pictures.levelCount}));
  // With 10 levels, a stored number of 4 gives 3 entries, 0 gives none and 50 gives 10.
  pictures.solved.reserve(static_cast<std::size_t>(solvedCount));
  for (int i = 0; i < solvedCount; ++i) {
    try {
      pictures.solved.emplace_back(levels.Get(static_cast<std::size_t>(i)).answerSprite);
    } catch (const LevelPackError& e) {
      engine::Log::Error("gallery: level " + std::to_string(i + 1) + " not shown: " + e.what());
      // The empty entry keeps solved[i] matched to catalogue index i for the levels after it.
      pictures.solved.emplace_back();
      if (pictures.fault.empty())
        pictures.fault = GameManager::LevelNotLoadedNotice(i + 1, e.file());
    }
  }
  return pictures;
}
