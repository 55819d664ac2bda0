// What the gallery reads of a pack: one tile per level, the answer pictures of the levels
// before the stored level number (never more than the pack holds, none for a number below 2),
// and for a solved level that cannot be read no picture, a logged fault and the player's
// notice for the first such level.
#include "gameplay/gallery_pictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>

#include "engine/log.h"
#include "level_pack_fixture.h"

namespace {

using level_pack_fixture::Name;
using level_pack_fixture::Pack;
using level_pack_fixture::WriteText;

TEST(GalleryPictures, TheLevelsBeforeTheStoredNumberAreSolvedWithinThePack) {
  const struct {
    int gameLevel;
    std::size_t solved;
  } cases[] = {{1, 0}, {2, 1}, {4, 3}, {5, 4}, {6, 4}, {0, 0}, {-3, 0}, {INT_MIN, 0}, {INT_MAX, 4}};
  Pack pack(4, "gallery");
  const LevelStore levels(LoadLevelCatalogue(pack.dir));
  for (const auto& c : cases) {
    SCOPED_TRACE("game_level " + std::to_string(c.gameLevel));
    const GalleryPictures pictures = ReadGalleryPictures(levels, c.gameLevel);
    EXPECT_EQ(pictures.levelCount, 4);
    ASSERT_EQ(pictures.solved.size(), c.solved);
    for (const auto& picture : pictures.solved) {
      ASSERT_TRUE(picture.has_value());
      EXPECT_EQ(picture->name, (pack.dir / "a.svg").string());
    }
    EXPECT_EQ(pictures.fault, "");
  }
}

TEST(GalleryPictures, ABrokenSolvedLevelHasNoPictureAndTheFirstOneIsNamed) {
  Pack pack(5, "gallerybroken");
  WriteText(pack.dir / Name(1), "{\"positions\": 7}");
  WriteText(pack.dir / Name(3), "not json");
  const LevelStore levels(LoadLevelCatalogue(pack.dir));
  engine::LogCapture log;
  const GalleryPictures pictures = ReadGalleryPictures(levels, 6);
  ASSERT_EQ(pictures.solved.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(pictures.solved[i].has_value(), i != 1 && i != 3) << i;
  EXPECT_EQ(pictures.fault, "Level 02 could not be loaded: " + Name(1));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "gallery: level 2 not shown:"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "gallery: level 4 not shown:"));
}

}  // namespace
