// The local key-value store of integers that holds the player's progress and settings.
//
// Every store serves reads from an in-memory map, so GetInt in a frame never touches disk;
// writes go through the back end first and reach the map only once the back end has
// committed them, so the map never shows a value the disk does not hold. The public
// operations are not virtual: key checks and the write observer behave the same in every
// store, and a back end only supplies the three persistence hooks.
//
// Threading: main thread only (the thread that runs Engine::Frame). Nothing here is locked.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
 public:
  // Longest key accepted, in bytes. Keys in use are short snake_case names; a longer one is
  // a programming error, reported instead of being stored.
  static constexpr std::size_t kMaxKeyLength = 256;

  virtual ~Preferences() = default;
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Every operation throws std::invalid_argument naming the key when it is longer than
  // kMaxKeyLength. Back-end failures throw std::runtime_error and leave the store as it was.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  // Committed before returning; then onWrite is called with the key and value.
  void SetInt(std::string_view key, int value);
  void DeleteKey(std::string_view key);  // no-op for a missing key
  void DeleteAll();

  // Called after each successful SetInt (also when the value did not change), with the
  // value already readable. Deletions do not call it. An exception it throws reaches the
  // caller of SetInt; the write stays committed.
  std::function<void(std::string_view key, int value)> onWrite;

 protected:
  Preferences() = default;

  // Fills the map at open, without going through the hooks or the observer.
  void Preload(std::string key, int value);

  // Persistence hooks: make the change durable or throw. Called only for valid keys and
  // only when the change alters the stored state.
  virtual void StoreInt(std::string_view key, int value) = 0;
  virtual void EraseKey(std::string_view key) = 0;
  virtual void EraseAll() = 0;

 private:
  static void CheckKey(std::string_view key);

  std::map<std::string, int, std::less<>> values_;
};

// Keeps everything in memory: tests and runs that must leave nothing behind.
class MemoryPreferences final : public Preferences {
 public:
  MemoryPreferences() = default;

 protected:
  void StoreInt(std::string_view, int) override {}
  void EraseKey(std::string_view) override {}
  void EraseAll() override {}
};

}  // namespace engine
