// LevelStore: the levels of a catalogue, read when they are asked for.
//
// A store over a pack holds the checked catalogue (the level files in play order) and reads
// a level file, with its picture checks, the first time that level is asked for; it keeps
// what it read for as long as the store lives, so a reference it hands out stays valid. A
// store made from levels already in memory (tests, the editor's play session) reads nothing.
//
// Prefetch(i) reads level i on a worker thread and returns at once, so that the level played
// next is in memory before it is asked for. One level waits or loads at a time: a newer
// prefetch replaces one that has not begun. Get(i) of a level in flight waits for the worker
// to finish it; a level neither read nor in flight is read on the calling thread. A read that
// fails throws LevelPackError naming the file, from Get; a failed prefetch is handed to the
// next Get of that level (once: the one after reads the file again, in case it was mended).
//
// Copies share one store. The worker starts with the first prefetch that has work for it and
// is stopped and joined when the last copy goes. Get and Prefetch belong to one thread (the
// main thread); the worker only reads files and hands its results over under the lock.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "gameplay/level_data.h"
#include "gameplay/level_pack.h"

namespace engine {
class Preferences;
}

class LevelStore {
 public:
  LevelStore();  // no levels
  explicit LevelStore(std::vector<LevelData> levels);
  explicit LevelStore(LevelCatalogue catalogue);

  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // Level `index`, read now if it is not in memory yet. Throws std::out_of_range for an index
  // outside the catalogue and LevelPackError for a level file that cannot be used.
  const LevelData& Get(std::size_t index) const;
  // Starts reading level `index` on the worker unless it is in memory or on its way; an index
  // outside the catalogue is ignored.
  void Prefetch(std::size_t index) const;
  // True when level `index` is in memory (Get returns without reading).
  bool IsLoaded(std::size_t index) const;
  // The level's file; empty for levels that were given in memory.
  std::filesystem::path FileOf(std::size_t index) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Reads the level that the stored progress plays first (catalogue index "current_level", or
// the first level when that is outside the catalogue), so that a broken one stops the start
// rather than the game opening on a level that cannot be played: throws LevelPackError naming
// the file. The other levels are read when they are played.
void ReadStartLevel(const LevelStore& levels, const engine::Preferences& prefs);
