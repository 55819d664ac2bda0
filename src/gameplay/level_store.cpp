#include "gameplay/level_store.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "engine/preferences.h"
#include "engine/worker.h"
#include "gameplay/game_manager.h"

namespace {
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
}  // namespace

struct LevelStore::State {
  LevelCatalogue catalogue;  // empty for a store of levels in memory
  std::size_t count = 0;

  mutable std::mutex mutex;
  // Used in both directions: it tells the worker of a request or stop, and Get of a finished read.
  // Each waiter therefore rechecks its own condition.
  std::condition_variable changed;
  // Guarded by the mutex. A level, once set, never changes: readers use it without the lock.
  std::vector<std::unique_ptr<const LevelData>> levels;
  std::size_t queued = kNone;   // waiting for the worker
  std::size_t loading = kNone;  // being read by the worker
  std::size_t failedIndex = kNone;
  std::exception_ptr failure;  // the worker's last failed read, for failedIndex
  bool stop = false;
  std::thread worker;  // started by the first prefetch with work, joined in the destructor

  // A read in progress finishes before join returns; a request still queued is dropped, since Work
  // tests stop first.
  ~State() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
  }

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stop || queued != kNone; });
      if (stop) return;
      const std::size_t index = std::exchange(queued, kNone);
      loading = index;
      lock.unlock();
      std::unique_ptr<const LevelData> level;
      std::exception_ptr error;
      // An exception leaving a thread's function would terminate the program, so it is kept for
      // Get to rethrow.
      try {
        level = std::make_unique<const LevelData>(LoadCatalogueLevel(catalogue, index));
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (level) {
        levels[index] = std::move(level);
      } else {
        failedIndex = index;
        failure = error;
      }
      loading = kNone;
      changed.notify_all();
    }
  }
};

LevelStore::LevelStore() : state_(std::make_shared<State>()) {}

LevelStore::LevelStore(std::vector<LevelData> levels) : LevelStore() {
  state_->count = levels.size();
  state_->levels.reserve(levels.size());
  for (LevelData& level : levels)
    state_->levels.push_back(std::make_unique<const LevelData>(std::move(level)));
}

LevelStore::LevelStore(LevelCatalogue catalogue) : LevelStore() {
  // Taken before the move below, which may leave the parameter empty.
  state_->count = catalogue.size();
  state_->levels.resize(state_->count);
  state_->catalogue = std::move(catalogue);
}

std::size_t LevelStore::size() const { return state_->count; }

const LevelData& LevelStore::Get(std::size_t index) const {
  State& s = *state_;
  if (index >= s.count)
    throw std::out_of_range("level index " + std::to_string(index) + " outside a catalogue of " +
                            std::to_string(s.count));
  std::unique_lock lock(s.mutex);
  s.changed.wait(lock, [&s, index] { return s.loading != index; });
  // Tested before failedIndex, which can still name this level when a second prefetch succeeded
  // after a failed one.
  if (s.levels[index]) return *s.levels[index];
  // Only the latest failure is kept: if 2 and then 5 failed, Get(2) reads its file again.
  if (s.failedIndex == index) {
    s.failedIndex = kNone;
    std::rethrow_exception(std::exchange(s.failure, nullptr));
  }
  // Otherwise the worker could read the level too and replace the object whose reference Get has
  // handed out.
  if (s.queued == index) s.queued = kNone;  // read here instead
  lock.unlock();
  auto level = std::make_unique<const LevelData>(LoadCatalogueLevel(s.catalogue, index));
  lock.lock();
  s.levels[index] = std::move(level);
  return *s.levels[index];
}

void LevelStore::Prefetch(std::size_t index) const {
  State& s = *state_;
  // Without threads (the browser build) a read ahead would only move the read into an earlier
  // frame: Get reads the level when it is needed.
  if (index >= s.count || !engine::Worker::ThreadsAvailable()) return;
  {
    std::lock_guard lock(s.mutex);
    if (s.levels[index] || s.loading == index || s.queued == index) return;
    s.queued = index;
    if (!s.worker.joinable()) s.worker = std::thread([&s] { s.Work(); });
  }
  s.changed.notify_all();
}

bool LevelStore::IsLoaded(std::size_t index) const {
  std::lock_guard lock(state_->mutex);
  return index < state_->count && state_->levels[index] != nullptr;
}

std::filesystem::path LevelStore::FileOf(std::size_t index) const {
  const LevelCatalogue& catalogue = state_->catalogue;
  return index < catalogue.size() ? catalogue.File(index) : std::filesystem::path();
}

void ReadStartLevel(const LevelStore& levels, const engine::Preferences& prefs) {
  const int stored = prefs.GetInt(GameManager::kCurrentLevelKey, 0);
  levels.Get(stored >= 0 && static_cast<std::size_t>(stored) < levels.size()
                 ? static_cast<std::size_t>(stored)
                 : 0);
}
