// The local key-value store of integers that holds the player's progress and settings.
//
// Every store serves reads from an in-memory map, so GetInt in a frame never touches disk;
// writes go through the back end first and reach the map as committed once the back end has
// made them durable. The public operations are not virtual: key checks, unsaved values and
// the write observer behave the same in every store, and a back end only supplies the
// persistence hooks.
//
// Related keys are written together with SetInts: one atomic change (one transaction, one
// fsync on disk), so a kill or a failure never leaves half of it stored.
//
// A write the back end refuses (disk full, read-only directory, ...) is not lost: the new
// values stay in the map, marked unsaved, so the game goes on with them; SetInt/SetInts throw
// PreferencesWriteError saying why. Unsaved values are written again, together with the
// next write (in its transaction) and by RetryUnsaved, which the engine calls when the app
// is paused and when it quits. The observer hears of a value only once it is committed.
//
// Threading: main thread only (the thread that runs Engine::Frame). Nothing here is locked.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A write that the back end could not make durable. what() is the full message (naming the
// file and the key); reason() is the cause in a few words for the player, built from the
// operating system's error ("disk full", "read-only file system", "permission denied").
class PreferencesWriteError : public std::runtime_error {
 public:
  PreferencesWriteError(const std::string& message, std::string reason)
      : std::runtime_error(message), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

class Preferences {
 public:
  // Longest key accepted, in bytes. Keys in use are short snake_case names; a longer one is
  // a programming error, reported instead of being stored.
  static constexpr std::size_t kMaxKeyLength = 256;

  // One key and its new value in a SetInts batch.
  struct IntEntry {
    std::string_view key;
    int value = 0;
  };

  virtual ~Preferences() = default;
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Every operation throws std::invalid_argument naming the key when it is longer than
  // kMaxKeyLength (before anything changes). Write failures: see the note at the top.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  // Committed before returning; then onWrite is called with the key and value.
  void SetInt(std::string_view key, int value);
  // Writes every entry as one atomic change; a key given twice keeps its last value. Then
  // onWrite is called for each entry in order.
  void SetInts(std::span<const IntEntry> entries);
  void SetInts(std::initializer_list<IntEntry> entries) {
    SetInts(std::span<const IntEntry>(entries.begin(), entries.size()));
  }
  // Deletions either commit or throw std::runtime_error and change nothing. Deleting a key
  // drops its unsaved value too.
  void DeleteKey(std::string_view key);  // no-op for a missing key
  void DeleteAll();

  // True while a value in the map is not yet on disk (a write failed).
  bool HasUnsavedChanges() const { return !unsaved_.empty(); }
  // Writes the unsaved values again, in one transaction; throws PreferencesWriteError when
  // that fails too (they stay unsaved). Nothing to do: returns at once.
  void RetryUnsaved();

  // Called after each successful SetInt/SetInts entry (also when the value did not change),
  // with the value already readable, and for each unsaved value once a later write or
  // RetryUnsaved has committed it. Deletions do not call it. An exception it throws reaches
  // the caller; the write stays committed.
  std::function<void(std::string_view key, int value)> onWrite;

 protected:
  Preferences() = default;

  // Fills the map at open, without going through the hooks or the observer.
  void Preload(std::string key, int value);

  // Persistence hooks: make the change durable or throw (PreferencesWriteError for a write).
  // Called only for valid keys and only when the change alters the stored state. StoreInts
  // gets distinct keys and must store all of them or none.
  virtual void StoreInts(std::span<const IntEntry> entries) = 0;
  virtual void EraseKey(std::string_view key) = 0;
  virtual void EraseAll() = 0;

 private:
  static void CheckKey(std::string_view key);
  // Stores `changes` plus every unsaved value in one StoreInts call, then updates the map.
  // Returns the unsaved keys that this commit saved (for the observer).
  std::vector<std::string> Commit(std::span<const IntEntry> changes);
  bool IsUnsaved(std::string_view key) const;

  std::map<std::string, int, std::less<>> values_;
  // Keys whose value in values_ is not on disk, in the order they were first refused.
  std::vector<std::string> unsaved_;
};

// Keeps everything in memory: tests and runs that must leave nothing behind.
class MemoryPreferences final : public Preferences {
 public:
  MemoryPreferences() = default;

 protected:
  void StoreInts(std::span<const IntEntry>) override {}
  void EraseKey(std::string_view) override {}
  void EraseAll() override {}
};

}  // namespace engine
