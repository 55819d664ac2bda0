// The level store over a pack on disk: nothing but the catalogue is read until a level is
// asked for; a level read ahead on the worker is handed over whole, whatever the order of
// prefetches and reads; a failed read names the file and is tried again next time; and the
// worker stops cleanly with reads in flight. (*Threaded* tests also run under ThreadSanitizer.)
#include "gameplay/level_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/preferences.h"
#include "gameplay/game_manager.h"
#include "level_pack_fixture.h"

namespace fs = std::filesystem;
using level_pack_fixture::LevelText;
using level_pack_fixture::Name;
using level_pack_fixture::Pack;
using level_pack_fixture::WriteText;

namespace {

void ExpectLevel(const LevelData& level, int i) {
  ASSERT_EQ(level.positions.size(), static_cast<std::size_t>(i + 1));
  EXPECT_FLOAT_EQ(level.positions[0].x, 0.1f * static_cast<float>(i));
}

// Waits (in real time, up to 10 s) until the worker has handed level `index` over.
bool WaitLoaded(const LevelStore& store, std::size_t index) {
  for (int n = 0; n < 1000 && !store.IsLoaded(index); ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return store.IsLoaded(index);
}

TEST(LevelStore, ReadsNoLevelFileUntilOneIsAskedFor) {
  Pack pack(3, "lazy");
  for (int i = 0; i < 3; ++i) fs::remove(pack.dir / Name(i));
  const LevelStore store(LoadLevelCatalogue(pack.dir));  // the catalogue alone is fine
  ASSERT_EQ(store.size(), 3u);
  EXPECT_FALSE(store.IsLoaded(0));
  EXPECT_EQ(store.FileOf(2), pack.dir / Name(2));
  try {
    store.Get(2);
    FAIL() << "a missing level file was read";
  } catch (const LevelPackError& e) {
    EXPECT_EQ(e.file(), pack.dir / Name(2));
    EXPECT_NE(e.fault().find("file not found (catalogue entry 2 of "), std::string::npos)
        << e.what();
  }
  WriteText(pack.dir / Name(1), LevelText(1));
  ExpectLevel(store.Get(1), 1);
  EXPECT_TRUE(store.IsLoaded(1));
  EXPECT_THROW(store.Get(3), std::out_of_range);
  store.Prefetch(3);  // outside the catalogue: nothing

  // Levels given in memory are all there, and have no file.
  const LevelStore memory(std::vector<LevelData>{LevelData{}, LevelData{}});
  EXPECT_TRUE(memory.IsLoaded(1));
  EXPECT_EQ(memory.FileOf(1), fs::path());
}

TEST(LevelStoreThreaded, ALevelReadAheadIsHandedOverAndNeedsItsFileNoMore) {
  Pack pack(3, "ahead");
  const LevelStore store(LoadLevelCatalogue(pack.dir));
  store.Prefetch(1);
  ASSERT_TRUE(WaitLoaded(store, 1));
  fs::remove(pack.dir / Name(1));
  ExpectLevel(store.Get(1), 1);
  const LevelData* first = &store.Get(1);
  store.Prefetch(1);                // in memory: nothing to do
  EXPECT_EQ(&store.Get(1), first);  // the same level, kept
}

TEST(LevelStoreThreaded, PrefetchesAndReadsInAnyOrderGiveEachLevelWhole) {
  Pack pack(40, "order");
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const LevelStore store(LoadLevelCatalogue(pack.dir));
    const LevelStore copy = store;  // copies share what is read
    for (int step = 0; step < 30; ++step) {
      const int ahead = static_cast<int>(random() % 40), now = static_cast<int>(random() % 40);
      store.Prefetch(static_cast<std::size_t>(ahead));
      // Often the level in flight itself: Get waits for the worker's read.
      const int asked = step % 3 == 0 ? ahead : now;
      ExpectLevel(copy.Get(static_cast<std::size_t>(asked)), asked);
    }
    store.Prefetch(39);  // the store goes with a read possibly in flight: joined, no leak
  }
}

TEST(LevelStoreThreaded, AFailedReadAheadIsToldByTheNextGetAndTheFileReadAgainAfter) {
  Pack pack(3, "fail");
  WriteText(pack.dir / Name(2), "{\"positions\": ");
  const LevelStore store(LoadLevelCatalogue(pack.dir));
  store.Prefetch(2);
  for (int n = 0; n < 2; ++n) {  // the worker's failure, then the file read again here
    SCOPED_TRACE(n);
    try {
      store.Get(2);
      FAIL() << "a broken level was handed out";
    } catch (const LevelPackError& e) {
      EXPECT_EQ(e.file(), pack.dir / Name(2));
      EXPECT_NE(e.fault().find("not valid JSON"), std::string::npos) << e.what();
    }
  }
  WriteText(pack.dir / Name(2), LevelText(2));  // mended
  store.Prefetch(2);
  ExpectLevel(store.Get(2), 2);
}

}  // namespace

// At start-up only the level the stored progress plays first is read: the stored index, or
// the first level when the index lies outside the catalogue.
TEST(LevelStore, TheStartReadsTheStoredLevelOnlyOrTheFirstOneWhenItIsOutside) {
  const struct {
    int stored;
    std::size_t read;
  } cases[] = {{2, 2}, {0, 0}, {3, 0}, {-1, 0}, {1000, 0}};
  Pack pack(3, "start");
  for (const auto& c : cases) {
    SCOPED_TRACE("current_level " + std::to_string(c.stored));
    const LevelStore store(LoadLevelCatalogue(pack.dir));
    engine::MemoryPreferences prefs;
    prefs.SetInt(GameManager::kCurrentLevelKey, c.stored);
    ReadStartLevel(store, prefs);
    for (std::size_t i = 0; i < store.size(); ++i) EXPECT_EQ(store.IsLoaded(i), i == c.read) << i;
  }
}

TEST(LevelStore, ABrokenStartLevelStopsTheStartNamingItsFile) {
  Pack pack(3, "brokenstart");
  WriteText(pack.dir / Name(1), "{\"positions\": 7}");
  const LevelStore store(LoadLevelCatalogue(pack.dir));
  engine::MemoryPreferences prefs;
  ReadStartLevel(store, prefs);  // level 0 is fine
  prefs.SetInt(GameManager::kCurrentLevelKey, 1);
  try {
    ReadStartLevel(store, prefs);
    ADD_FAILURE() << "a broken stored level was accepted";
  } catch (const LevelPackError& e) {
    EXPECT_EQ(e.file().filename(), Name(1));
  }
}
