// The player's save data in a data directory: the preferences store both hosts use, and the
// lock that keeps one copy of the game per data directory.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/preferences.h"

namespace app {

// The SQLite preferences store `dataDir`/prefs.db, the directory made when missing; null for
// an empty `dataDir` (a host then keeps preferences in memory). Throws std::runtime_error
// when the directory cannot be made, backends::sqlite::PreferencesOpenError when the store cannot
// be opened.
std::unique_ptr<engine::Preferences> OpenPreferences(const std::filesystem::path& dataDir);

// Another copy of the game holds the data directory.
class DataFolderInUse : public std::runtime_error {
 public:
  explicit DataFolderInUse(std::filesystem::path dir);
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Held for as long as the game runs on a data directory: an advisory lock (flock) on
// `dataDir`/onestroke.lock, which the system drops when the process ends however it ends,
// so a killed game never leaves its folder locked. A second copy of the game on the same
// folder finds it held and stops before it touches any file there (the lock file itself is
// only opened, never written). The descriptor is not inherited by programs the game starts.
//
// A folder where the lock file cannot be made (read-only, no permission) is not locked: the
// preferences store then refuses it with the system's reason, which says more.
class DataFolderLock {
 public:
  // Makes the folder when missing and takes the lock; throws DataFolderInUse when another
  // process holds it. An empty `dataDir` (save data in memory) locks nothing.
  explicit DataFolderLock(const std::filesystem::path& dataDir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace app
